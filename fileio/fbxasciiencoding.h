// Texts of the ASCII encoding: quoted strings with their escapes, record names, raw data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vkfbx {

// Appends pText with a double quote written as "&quot;", a line feed as "&lf;" and a carriage
// return as "&cr;" (without the enclosing quotes).
void FbxAppendEscaped(std::string& pOut, std::string_view pText);

// The record name as the ASCII encoding writes it: quoted when it holds a character that would
// end the name early (at sign, colon, semicolon, comma, blank, line break) or ends but does
// not begin with a double quote; a name that begins with a quote gets its closing quote.
std::string FbxAsciiRecordName(std::string_view pName);

// Appends the Base64 form (with "=" padding) of pSize bytes.
void FbxAppendBase64(std::string& pOut, const void* pData, std::size_t pSize);

}  // namespace vkfbx
