// Named, typed, flagged values of objects, and the links between them.
#pragma once

#include <string>

#include "core/fbxconnection.h"
#include "core/fbxcriteria.h"
#include "core/fbxdatatypes.h"
#include "core/fbxpropertyflags.h"
#include "core/fbxpropertyhandle.h"
#include "core/fbxpropertytypes.h"

namespace vkfbx {

class FbxObject;

// A handle on one property of one page. Copying a property copies the handle, not the
// value. Every operation on an invalid property returns false, 0, "" or an invalid
// property and changes nothing.
class FbxProperty {
public:
    // Separates the levels of a hierarchical name: "Group|Child".
    static constexpr const char* sHierarchicalSeparator = "|";

    FbxProperty() = default;
    explicit FbxProperty(const FbxPropertyHandle& handle) : mHandle(handle) {}

    // A child of the object's root property (or of `parent`). With `checkForDuplicate`
    // and a child of that name present, that child is returned unchanged (whatever its
    // type) and `wasFound` says so. Otherwise a new property with no flags and a zero value
    // of its own, so that it counts as modified at once.
    static FbxProperty Create(FbxObject* object, const FbxDataType& dataType, const char* name,
                              const char* label = "", bool checkForDuplicate = true,
                              bool* wasFound = nullptr);
    static FbxProperty Create(const FbxProperty& parent, const FbxDataType& dataType,
                              const char* name, const char* label = "",
                              bool checkForDuplicate = true, bool* wasFound = nullptr);
    // Removes a property that the object created itself (not a class default) with its
    // children and their links, and invalidates this handle.
    bool Destroy();

    bool IsValid() const { return mHandle.Valid(); }
    bool IsRoot() const { return IsValid() && mHandle.GetId() == 0; }
    const FbxPropertyHandle& GetHandle() const { return mHandle; }

    // --- Names and type ---
    std::string GetName() const { return GetNameAsCStr(); }
    const char* GetNameAsCStr() const;
    // The names from below the root down to this property, joined by "|".
    std::string GetHierarchicalName() const;
    const char* GetLabel() const;
    bool SetLabel(const char* label);
    FbxDataType GetPropertyDataType() const;
    // The object whose page holds the property; null on a class root page.
    FbxObject* GetFbxObject() const;

    // --- Tree ---
    FbxProperty GetParent() const;
    FbxProperty GetChild() const;
    FbxProperty GetSibling() const;
    // The first property after this one, in creation order, that descends from it.
    FbxProperty GetFirstDescendent() const;
    // The next property after `previous`, in creation order, that descends from this one.
    FbxProperty GetNextDescendent(const FbxProperty& previous) const;
    bool IsDescendentOf(const FbxProperty& ancestor) const;
    // The direct child of that name on this page or the pages it inherits from.
    FbxProperty Find(const char* name, bool caseSensitive = true) const;
    // Descends one level per part of `name`, splitting at the first character that is in
    // `separators` each time.
    FbxProperty FindHierarchical(const char* name, bool caseSensitive = true,
                                 const char* separators = sHierarchicalSeparator) const;

    // --- Value ---
    // Stores `value` (of `type`), converted to the property's type. With `checkEquality`,
    // a value equal to the inherited one (compared after converting the inherited value to
    // `type`) drops this page's own value, so the property inherits again, and returns true;
    // if the property already inherits such a value, nothing changes and the result is
    // false. Otherwise the page gets its own value; false when the conversion is undefined
    // or the owning object refuses.
    bool Set(const void* value, EFbxType type, bool checkEquality = true);
    // The value converted to `type`; false when there is none or it does not convert.
    bool Get(void* value, EFbxType type) const;
    template <class T>
    requires requires { FbxTypeTraits<T>::kType; }
    bool Set(const T& value, bool checkEquality = true) {
        return Set(&value, FbxTypeOf<T>, checkEquality);
    }
    bool Set(const char* value, bool checkEquality = true) {
        const std::string text(value ? value : "");
        return Set(&text, eFbxString, checkEquality);
    }
    // The value as T; T's zero value when it cannot be read.
    template <class T>
    requires requires { FbxTypeTraits<T>::kType; }
    T Get() const {
        T value{};
        Get(&value, FbxTypeOf<T>);
        return value;
    }

    // True when this page holds its own value (the property does not inherit it).
    bool Modified() const;
    // True for an invalid or unmodified property, false for one with its own value.
    static bool HasDefaultValue(const FbxProperty& property);
    FbxPropertyFlags::EInheritType GetValueInheritType() const;
    // eInherit drops the own value, eOverride copies the inherited one in; eDeleted, and
    // eInherit where nothing could be inherited, are refused.
    bool SetValueInheritType(FbxPropertyFlags::EInheritType type);
    // Copies the other property's value, converted to this property's type.
    bool CopyValue(const FbxProperty& other);
    // Both values equal after converting the other one to this property's type.
    bool CompareValue(const FbxProperty& other) const;

    // --- Flags ---
    bool ModifyFlag(FbxPropertyFlags::EFlags flags, bool value);
    // True when every bit of `flag` is set (each bit inherited on its own).
    bool GetFlag(FbxPropertyFlags::EFlags flag) const;
    FbxPropertyFlags::EFlags GetFlags() const;
    FbxPropertyFlags::EInheritType GetFlagInheritType(FbxPropertyFlags::EFlags flag) const;

    // --- Enum strings ---
    // Index of the new string, -1 when refused.
    int AddEnumValue(const char* text);
    bool InsertEnumValue(int index, const char* text);
    bool SetEnumValue(int index, const char* text);
    bool RemoveEnumValue(int index);
    int GetEnumCount() const;
    // "" when out of range.
    const char* GetEnumValue(int index) const;

    // --- Limits ---
    bool HasMinLimit() const;
    bool SetMinLimit(double value);
    double GetMinLimit() const;
    bool HasMaxLimit() const;
    bool SetMaxLimit(double value);
    double GetMaxLimit() const;
    // Kept: the soft pair completes the four limit slots one table in fbxproperty.cpp serves,
    // and the tests read the soft minimum to show the slots are independent.
    bool HasSoftMinLimit() const;
    bool SetSoftMinLimit(double value);
    double GetSoftMinLimit() const;
    bool HasSoftMaxLimit() const;
    bool SetSoftMaxLimit(double value);
    double GetSoftMaxLimit() const;
    bool SetLimits(double minimum, double maximum);

    void* GetUserDataPtr() const;
    bool SetUserDataPtr(void* data);

    // --- Connections ---
    // The general forms: links `property` as a source (or destination) of this one, after
    // asking both objects through ConnectNotify. Null and invalid arguments return false.
    bool ConnectSrc(const FbxProperty& property, FbxConnection::EType type = FbxConnection::eNone);
    bool ConnectDst(const FbxProperty& property, FbxConnection::EType type = FbxConnection::eNone);
    // The same before the entry at `index` of the list that the link joins.
    bool ConnectSrcAt(int index, const FbxProperty& property,
                      FbxConnection::EType type = FbxConnection::eNone);
    bool ConnectDstAt(int index, const FbxProperty& property,
                      FbxConnection::EType type = FbxConnection::eNone);
    bool DisconnectSrc(const FbxProperty& property);
    bool DisconnectDst(const FbxProperty& property);
    // From the last link to the first; false when any disconnect was refused.
    bool DisconnectAllSrc();
    bool DisconnectAllDst();
    bool IsConnectedSrc(const FbxProperty& property) const;
    bool IsConnectedDst(const FbxProperty& property) const;
    int GetSrcCount() const;
    int GetSrcCount(const FbxCriteria& criteria) const;
    FbxProperty GetSrc(int index) const;
    FbxProperty GetSrc(const FbxCriteria& criteria, int index) const;
    int GetDstCount() const;
    int GetDstCount(const FbxCriteria& criteria) const;
    FbxProperty GetDst(int index) const;
    FbxProperty GetDst(const FbxCriteria& criteria, int index) const;

    // Objects (their root properties) as sources or destinations.
    bool ConnectSrcObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone);
    bool ConnectDstObject(FbxObject* object, FbxConnection::EType type = FbxConnection::eNone);
    bool IsConnectedSrcObject(const FbxObject* object) const;
    bool IsConnectedDstObject(const FbxObject* object) const;
    bool DisconnectSrcObject(FbxObject* object);
    bool DisconnectDstObject(FbxObject* object);
    bool DisconnectAllSrcObject();
    bool DisconnectAllSrcObject(const FbxCriteria& criteria);
    bool DisconnectAllDstObject();
    bool DisconnectAllDstObject(const FbxCriteria& criteria);
    // Without criterion every object, no plain property; with one, the objects it selects.
    int GetSrcObjectCount() const;
    int GetSrcObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetSrcObject(int index = 0) const;
    FbxObject* GetSrcObject(const FbxCriteria& criteria, int index = 0) const;
    int GetDstObjectCount() const;
    int GetDstObjectCount(const FbxCriteria& criteria) const;
    FbxObject* GetDstObject(int index = 0) const;
    FbxObject* GetDstObject(const FbxCriteria& criteria, int index = 0) const;
    template <class T>
    int GetSrcObjectCount() const {
        return GetSrcObjectCount(FbxCriteria::ObjectType(T::ClassId));
    }
    template <class T>
    T* GetSrcObject(int index = 0) const {
        return static_cast<T*>(GetSrcObject(FbxCriteria::ObjectType(T::ClassId), index));
    }
    template <class T>
    int GetDstObjectCount() const {
        return GetDstObjectCount(FbxCriteria::ObjectType(T::ClassId));
    }
    template <class T>
    T* GetDstObject(int index = 0) const {
        return static_cast<T*>(GetDstObject(FbxCriteria::ObjectType(T::ClassId), index));
    }

    // Plain properties (not object roots) as sources or destinations.
    bool ConnectSrcProperty(const FbxProperty& property);
    bool ConnectDstProperty(const FbxProperty& property);
    bool IsConnectedSrcProperty(const FbxProperty& property) const;
    bool IsConnectedDstProperty(const FbxProperty& property) const;
    bool DisconnectSrcProperty(const FbxProperty& property);
    bool DisconnectDstProperty(const FbxProperty& property);
    int GetSrcPropertyCount() const;
    FbxProperty GetSrcProperty(int index = 0) const;
    int GetDstPropertyCount() const;
    FbxProperty GetDstProperty(int index = 0) const;

    // --- Animation ---
    // The curve of channel `channel` (null: the first) of this property's curve node in
    // `layer`, made with its curve node when missing and `create` is true; null for an
    // invalid property, a null layer or a null or empty `propertyName`, or a channel the
    // curve node lacks. Compiles where the layer class is complete (FbxAnimLayer).
    template <class TLayer>
    auto GetCurve(TLayer* layer, const char* propertyName, const char* channel = nullptr,
                  bool create = false) {
        return TLayer::GetPropertyCurve(*this, layer, propertyName, channel, create);
    }
    // The same for this property's own name.
    template <class TLayer>
    auto GetCurve(TLayer* layer, bool create = false) {
        return TLayer::GetPropertyCurve(*this, layer, GetNameAsCStr(), nullptr, create);
    }

    bool operator==(const FbxProperty& other) const { return mHandle == other.mHandle; }

protected:
    // The shortcut of StaticInit for an instance whose class page already holds the
    // built-in property `name` of `parent`, marked static: binds this handle to it and says
    // true. False (and nothing changed) whenever the general way is needed.
    bool BindInheritedStatic(const FbxProperty& parent, const char* name);
    bool BindInheritedStatic(const FbxObject* object, const char* name);
    // Tells the page where the built-in name of this property comes from (see StaticInit).
    void RememberStaticNameSource(const char* name);

    FbxPropertyPage* Page() const { return mHandle.GetPage(); }
    int Id() const { return mHandle.GetId(); }

private:
    bool Connect(FbxProperty dst, FbxProperty src, FbxConnection::EType type, int srcIndex,
                 int dstIndex, bool fromSource) const;
    bool Disconnect(const FbxProperty& dst, const FbxProperty& src, bool fromSource) const;

    FbxPropertyHandle mHandle;
};

// The typed form that classes use for their built-in properties.
template <class T>
class FbxPropertyT : public FbxProperty {
public:
    FbxPropertyT() = default;
    FbxPropertyT(const FbxProperty& property) : FbxProperty(property) {}

    // The built-in property step of ConstructProperties: finds or creates the property
    // (with the data type of T when none is given); when `forceSet` or it was just created,
    // sets `flags` and then the default value (without equality check); marks it eStatic.
    // `name` is the text of a built-in name: it must stay as it is while the class is
    // registered (a literal or a constant), since later instances that pass the same
    // address take the class's property without comparing the text.
    FbxPropertyT& StaticInit(FbxObject* object, const char* name, const T& defaultValue,
                             bool forceSet,
                             FbxPropertyFlags::EFlags flags = FbxPropertyFlags::eNone) {
        return StaticInit(object, name, FbxGetDataTypeFromEnum(FbxTypeOf<T>), defaultValue,
                          forceSet, flags);
    }
    FbxPropertyT& StaticInit(FbxObject* object, const char* name, const FbxDataType& dataType,
                             const T& defaultValue, bool forceSet,
                             FbxPropertyFlags::EFlags flags = FbxPropertyFlags::eNone) {
        if (!forceSet && BindInheritedStatic(object, name)) {
            return *this;
        }
        bool wasFound = false;
        *this = FbxProperty::Create(object, dataType, name, "", true, &wasFound);
        Initialize(defaultValue, forceSet || !wasFound, flags, name);
        return *this;
    }
    FbxPropertyT& StaticInit(const FbxProperty& parent, const char* name,
                             const FbxDataType& dataType, const T& defaultValue, bool forceSet,
                             FbxPropertyFlags::EFlags flags = FbxPropertyFlags::eNone) {
        if (!forceSet && BindInheritedStatic(parent, name)) {
            return *this;
        }
        bool wasFound = false;
        *this = FbxProperty::Create(parent, dataType, name, "", true, &wasFound);
        Initialize(defaultValue, forceSet || !wasFound, flags, name);
        return *this;
    }

    T Get() const { return FbxProperty::Get<T>(); }
    // Equality-checking set (see FbxProperty::Set).
    bool Set(const T& value) { return FbxProperty::Set(&value, FbxTypeOf<T>, true); }
    FbxPropertyT& operator=(const T& value) {
        Set(value);
        return *this;
    }
    operator T() const { return Get(); }

private:
    void Initialize(const T& defaultValue, bool setDefault, FbxPropertyFlags::EFlags flags,
                    const char* name) {
        if (setDefault) {
            if (flags != FbxPropertyFlags::eNone) {
                ModifyFlag(flags, true);
            }
            FbxProperty::Set(&defaultValue, FbxTypeOf<T>, false);
            RememberStaticNameSource(name);
        }
        ModifyFlag(FbxPropertyFlags::eStatic, true);
    }
};

}  // namespace vkfbx
