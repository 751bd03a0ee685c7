// The notification an object receives about a link being made or removed.
#pragma once

#include "core/fbxproperty.h"

namespace vkfbx {

class FbxConnectEvent {
public:
    enum EType {
        eConnectRequest = 0,  // may be refused
        eConnecting = 1,
        eConnected = 2,
        eDisconnectRequest = 3,  // may be refused
        eDisconnecting = 4,
        eDisconnected = 5,
    };
    enum EDirection {
        eConnectSrc = 0,  // made from the destination side (ConnectSrc on the destination)
        eConnectDst = 1,  // made from the source side (ConnectDst on the source)
    };

    FbxConnectEvent(EType type, EDirection direction, const FbxProperty& src,
                    const FbxProperty& dst)
        : mType(type), mDirection(direction), mSrc(src), mDst(dst) {}

    EType GetType() const { return mType; }
    EDirection GetDirection() const { return mDirection; }
    const FbxProperty& GetSrc() const { return mSrc; }
    const FbxProperty& GetDst() const { return mDst; }

private:
    EType mType;
    EDirection mDirection;
    FbxProperty mSrc;
    FbxProperty mDst;
};

}  // namespace vkfbx
