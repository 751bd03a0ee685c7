/*
 * VelkorFBXNative: write 3D scenes to FBX files through a flat C interface.
 *
 * This header is the whole public interface of libVelkorFBXNative.so. It compiles as C99
 * and as C++. Every function has C linkage. Handles are pointers to incomplete types: the
 * host only passes them back to the library.
 *
 * Conventions shared by every function:
 * - Floating-point values are 32-bit floats, integer flags are 32-bit ints in which any
 *   non-zero value means true.
 * - Angles are Euler angles in degrees, XYZ order (rotate about X first, then Y, then Z,
 *   about fixed axes).
 * - A null handle makes a function do nothing and return null, false or -1; nothing is
 *   printed and nothing aborts.
 * - Each exported function has a matching function-pointer type PFN_<name> for hosts that
 *   resolve the functions with dlsym.
 */
#ifndef VELKORFBXNATIVE_H
#define VELKORFBXNATIVE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(VKFBX_BUILDING_LIBRARY)
#define VKFBX_API __attribute__((visibility("default")))
#else
#define VKFBX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Handles. Each is a pointer to a type the host never sees inside. */
typedef struct VkFbxContext VkFbxContext; /* One export job: its scene, options and target. */
typedef struct VkFbxNode VkFbxNode;       /* A frame (node) of the context's scene. */
typedef struct VkFbxAnimContext VkFbxAnimContext; /* The state of the animation calls. */

/* ---------------------------------------------------------------------------------------
 * Export context. One context is one export job: create it, initialise it for one target
 * file, fill it through the calls below, export it (once or repeatedly) and dispose of it.
 * A context is used by one thread at a time; distinct contexts may be created, filled,
 * exported and disposed of on different threads at the same time.
 * ------------------------------------------------------------------------------------- */

/* Creates an empty context. Returns null only when memory runs out. Release it with
 * VkFbxDisposeContext. */
VKFBX_API VkFbxContext* VkFbxCreateContext(void);
typedef VkFbxContext* (*PFN_VkFbxCreateContext)(void);

/* Prepares pContext to write the file pFileName (a relative path is taken from the working
 * folder; a name without the extension "fbx" or "tmp" gets ".fbx" appended when written).
 * pVersionIndex picks the file version: 0 FBX 6.1, 1 FBX 7.1, 2 FBX 7.2, 3 FBX 7.3, 4 FBX 7.4,
 * 5 FBX 7.5. pIsAscii non-zero writes the ASCII encoding instead of binary. pIs60Fps non-zero
 * sets the scene's time mode to 60 frames per second. pScaleFactor is the scene unit in
 * centimetres per unit (1 = centimetres, 100 = metres). Nothing touches the file system yet.
 * Returns true when the context is ready. On false, and when pErrorMessage is not null, it
 * receives a text saying why (owned by the library: valid until the context is disposed of):
 * a null pContext or pFileName, a pVersionIndex outside 0 to 5, a pScaleFactor that is not a
 * positive number, or a context that was already initialised (which stays as it was). A
 * context whose initialisation failed must still be disposed of. */
VKFBX_API bool VkFbxInitializeContext(VkFbxContext* pContext, const char* pFileName,
                                      int32_t pVersionIndex, int32_t pIsAscii, int32_t pIs60Fps,
                                      const char** pErrorMessage, float pScaleFactor);
typedef bool (*PFN_VkFbxInitializeContext)(VkFbxContext*, const char*, int32_t, int32_t,
                                           int32_t, const char**, float);

/* Writes the context's current scene to its file. The file is written beside the target and
 * replaces it only when everything was written; on failure the file that was there before
 * stays as it was and nothing else is left behind. Returns true on success; false for a null
 * or uninitialised context or a failed export (VkFbxGetExportErrorText says why). May be
 * called again; each call writes the whole scene anew. */
VKFBX_API bool VkFbxExportScene(VkFbxContext* pContext);
typedef bool (*PFN_VkFbxExportScene)(VkFbxContext*);

/* The reason the last VkFbxExportScene of pContext failed, e.g. "Unable to create file ...";
 * the empty text after a successful export, before the first export and for an uninitialised
 * context. Owned by the library, valid until the next export or the disposal of the context.
 * Null for a null pContext. */
VKFBX_API const char* VkFbxGetExportErrorText(VkFbxContext* pContext);
typedef const char* (*PFN_VkFbxGetExportErrorText)(VkFbxContext*);

/* Releases the context that *ppContext points to, with everything created in it, and sets
 * *ppContext to null. Handles obtained from the context are invalid afterwards. Does nothing
 * when ppContext is null; only stores null when *ppContext is null. */
VKFBX_API void VkFbxDisposeContext(VkFbxContext** ppContext);
typedef void (*PFN_VkFbxDisposeContext)(VkFbxContext**);

/* The root frame of the context's scene, the parent of the host's top-level frames. Null for
 * a null or uninitialised pContext. */
VKFBX_API VkFbxNode* VkFbxGetSceneRootNode(VkFbxContext* pContext);
typedef VkFbxNode* (*PFN_VkFbxGetSceneRootNode)(VkFbxContext*);

/* ---------------------------------------------------------------------------------------
 * Frames. The host hands over its frame hierarchy one frame at a time, parents before
 * children, starting under VkFbxGetSceneRootNode. Each frame records its global matrix in
 * the scene's rest pose "BindPose". The joint calls then say what a frame is: a bone (a
 * limb-node skeleton) or a plain frame (a null). Frame handles belong to the context and stay
 * valid until it is disposed of; a handle of another context counts as null.
 * ------------------------------------------------------------------------------------- */

/* Restricts the frames that VkFbxExportSingleFrame creates to those whose path is one of the
 * pFramePathCount strings of pFramePaths (compared byte for byte, whole strings). Successive
 * calls add to the set; an empty set, the initial state, lets every frame through. Call it
 * before the frames it is meant to filter. Does nothing for a null pContext or pFramePaths or
 * a count of 0 or less; skips null strings in the array. */
VKFBX_API void VkFbxSetFramePaths(VkFbxContext* pContext, const char* const* pFramePaths,
                                  int32_t pFramePathCount);
typedef void (*PFN_VkFbxSetFramePaths)(VkFbxContext*, const char* const*, int32_t);

/* Creates the frame pFrameName (taken byte for byte; null means the empty name; names need
 * not be unique) as the last child of pParentNode, with the local translation, the XYZ Euler
 * rotation in degrees and the scale given, and sets its preferred angle to that rotation.
 * Values equal to the defaults (0 translation and rotation, 1 scale) are not stored.
 * Appends the frame's global matrix, from the local values of its parent chain, to the pose.
 * Returns the new frame; null, creating nothing, when pContext is null or uninitialised,
 * when pParentNode is null, when the frame-path set is non-empty and pFramePath (read only
 * then) is null or not in it, or when memory runs out. */
VKFBX_API VkFbxNode* VkFbxExportSingleFrame(VkFbxContext* pContext, VkFbxNode* pParentNode,
                                            const char* pFramePath, const char* pFrameName,
                                            float pTranslationX, float pTranslationY,
                                            float pTranslationZ, float pRotationX,
                                            float pRotationY, float pRotationZ, float pScaleX,
                                            float pScaleY, float pScaleZ);
typedef VkFbxNode* (*PFN_VkFbxExportSingleFrame)(VkFbxContext*, VkFbxNode*, const char*,
                                                 const char*, float, float, float, float,
                                                 float, float, float, float, float);

/* Makes pNode a bone: gives it a new limb-node skeleton of display size pBoneSize (100 is
 * the default and is not stored), replacing its former attribute. Does nothing for a null
 * pContext, an uninitialised context or a null pNode. */
VKFBX_API void VkFbxSetJointsNode_CastToBone(VkFbxContext* pContext, VkFbxNode* pNode,
                                             float pBoneSize);
typedef void (*PFN_VkFbxSetJointsNode_CastToBone)(VkFbxContext*, VkFbxNode*, float);

/* As VkFbxSetJointsNode_CastToBone, and gives pNode's parent a new limb-node skeleton of the
 * same size too (replacing whatever attribute the parent had), so that the link from the
 * parent to pNode is a bone. A node without parent only becomes a bone itself. Does nothing
 * for a null pContext, an uninitialised context or a null pNode. */
VKFBX_API void VkFbxSetJointsNode_BoneInPath(VkFbxContext* pContext, VkFbxNode* pNode,
                                             float pBoneSize);
typedef void (*PFN_VkFbxSetJointsNode_BoneInPath)(VkFbxContext*, VkFbxNode*, float);

/* Makes pNode a plain frame: gives it a new null attribute, replacing its former attribute.
 * The null is drawn as a cross when pNode has no children yet, and as nothing otherwise.
 * Does nothing for a null pContext, an uninitialised context or a null pNode. */
VKFBX_API void VkFbxSetJointsNode_Generic(VkFbxContext* pContext, VkFbxNode* pNode);
typedef void (*PFN_VkFbxSetJointsNode_Generic)(VkFbxContext*, VkFbxNode*);

/* ---------------------------------------------------------------------------------------
 * Animation. Each clip becomes one animation stack (a take) with one layer "Base Layer".
 * For each clip: VkFbxAnimPrepareStackAndLayer; then for each animated frame
 * VkFbxAnimLoadCurves, VkFbxAnimBeginKeyModify, any number of key calls,
 * VkFbxAnimEndKeyModify, and optionally VkFbxAnimApplyEulerFilter. Times are seconds, values
 * are those of the frame calls (rotations in degrees, XYZ order). Keys are cubic with
 * automatic tangents. The animation context belongs to the host; the stacks, layers and
 * curves belong to the export context, so an animation context must not be used once its
 * export context is disposed of.
 * ------------------------------------------------------------------------------------- */

/* Creates an animation context; pUseEulerFilter non-zero gives it the Euler filter that
 * VkFbxAnimApplyEulerFilter runs. Returns null only when memory runs out. Release it with
 * VkFbxAnimDisposeContext. */
VKFBX_API VkFbxAnimContext* VkFbxAnimCreateContext(int32_t pUseEulerFilter);
typedef VkFbxAnimContext* (*PFN_VkFbxAnimCreateContext)(int32_t);

/* Releases the animation context *ppAnimContext (not the animation it made, which stays in
 * its export context) and sets *ppAnimContext to null. Does nothing when ppAnimContext is
 * null; only stores null when *ppAnimContext is null. */
VKFBX_API void VkFbxAnimDisposeContext(VkFbxAnimContext** ppAnimContext);
typedef void (*PFN_VkFbxAnimDisposeContext)(VkFbxAnimContext**);

/* Starts a clip: creates in pContext's scene an animation stack named pTakeName (taken byte
 * for byte; the empty name is allowed) with a new layer "Base Layer", and makes them the
 * current ones of pAnimContext. Every call starts a further clip; earlier clips stay and are
 * exported as further takes (a clip named "Default" is not written as a take). Does nothing
 * when pContext, pAnimContext or pTakeName is null or pContext is uninitialised. */
VKFBX_API void VkFbxAnimPrepareStackAndLayer(VkFbxContext* pContext,
                                             VkFbxAnimContext* pAnimContext,
                                             const char* pTakeName);
typedef void (*PFN_VkFbxAnimPrepareStackAndLayer)(VkFbxContext*, VkFbxAnimContext*,
                                                  const char*);

/* Makes pFrameNode the frame that the key calls animate: takes (creating them the first time
 * in the current clip) its translation, rotation and scaling curves, X, Y and Z. New curves
 * start from the frame's current local values. Loading a frame again in the same clip adds
 * to the same curves. Without a current clip (VkFbxAnimPrepareStackAndLayer) the key calls
 * that follow do nothing. Does nothing when either argument is null or when the frame
 * belongs to another export context than the current clip. */
VKFBX_API void VkFbxAnimLoadCurves(VkFbxNode* pFrameNode, VkFbxAnimContext* pAnimContext);
typedef void (*PFN_VkFbxAnimLoadCurves)(VkFbxNode*, VkFbxAnimContext*);

/* Open and close a bracket of key calls on the loaded frame's nine curves. Keys are stored
 * without the bracket too; closing it lets a curve of more than 16 keys share one key
 * attribute record among equal keys, which keeps the file small. Calls must pair. Do
 * nothing for a null pAnimContext. */
VKFBX_API void VkFbxAnimBeginKeyModify(VkFbxAnimContext* pAnimContext);
typedef void (*PFN_VkFbxAnimBeginKeyModify)(VkFbxAnimContext*);
VKFBX_API void VkFbxAnimEndKeyModify(VkFbxAnimContext* pAnimContext);
typedef void (*PFN_VkFbxAnimEndKeyModify)(VkFbxAnimContext*);

/* Key the loaded frame's local scale, rotation (XYZ Euler angles in degrees) or translation
 * at pTime seconds: one key on each of the X, Y and Z curves. A key at exactly the same time
 * (to the tick, 1/141120000 s) takes the new value; any other time adds a key, in time order.
 * Do nothing for a null pAnimContext or before VkFbxAnimLoadCurves. */
VKFBX_API void VkFbxAnimAddScalingKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                      float pY, float pZ);
typedef void (*PFN_VkFbxAnimAddScalingKey)(VkFbxAnimContext*, float, float, float, float);
VKFBX_API void VkFbxAnimAddRotationKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                       float pY, float pZ);
typedef void (*PFN_VkFbxAnimAddRotationKey)(VkFbxAnimContext*, float, float, float, float);
VKFBX_API void VkFbxAnimAddTranslationKey(VkFbxAnimContext* pAnimContext, float pTime,
                                          float pX, float pY, float pZ);
typedef void (*PFN_VkFbxAnimAddTranslationKey)(VkFbxAnimContext*, float, float, float, float);

/* Runs the Euler filter over the loaded frame's rotation curves: each key's angles become
 * the equivalent angles (same orientation) closest to the previous key's, the first key's
 * closest to (0, 0, 0), so that interpolation never spins the long way round. A single key
 * stays as it is. pFilterPrecision (degrees) is accepted for compatibility and does not
 * change the result. Does nothing for a null pAnimContext or one created without the
 * filter. */
VKFBX_API void VkFbxAnimApplyEulerFilter(VkFbxAnimContext* pAnimContext, float pFilterPrecision);
typedef void (*PFN_VkFbxAnimApplyEulerFilter)(VkFbxAnimContext*, float);

/* ---------------------------------------------------------------------------------------
 * Rotation utilities. Context-free conversions between unit quaternions (x, y, z, w with
 * w the scalar part) and XYZ Euler angles in degrees, with the conventions every frame and
 * animation call uses. Each out-pointer is written only when it is not null.
 * ------------------------------------------------------------------------------------- */

/* Writes the XYZ Euler angles (degrees) of the quaternion (qx, qy, qz, qw). A quaternion
 * that is not of unit length gives the angles of its normalised form, a quaternion and its
 * negation give the same angles, and the zero quaternion gives (0, 0, 0). x and z lie in
 * [-180, 180], y in [-90, 90]. Within about 1e-4 degrees of y = +-90 (gimbal lock) z is 0
 * and x carries the whole rotation about the remaining axis. Null out-pointers are
 * skipped. */
VKFBX_API void VkUtilQuaternionToEuler(float* pOutX, float* pOutY, float* pOutZ, float pQx,
                                       float pQy, float pQz, float pQw);
typedef void (*PFN_VkUtilQuaternionToEuler)(float*, float*, float*, float, float, float, float);

/* Writes the unit quaternion (x, y, z, w) of the XYZ Euler angles (pEx, pEy, pEz) in
 * degrees. Of the two quaternions of a rotation, the one written has w > 0 when the
 * rotation matrix has a positive trace, and otherwise a positive component for the axis
 * with the largest diagonal element (so (180, 0, 0) gives (1, 0, 0, 0)). Null out-pointers
 * are skipped. */
VKFBX_API void VkUtilEulerToQuaternion(float* pOutX, float* pOutY, float* pOutZ, float* pOutW,
                                       float pEx, float pEy, float pEz);
typedef void (*PFN_VkUtilEulerToQuaternion)(float*, float*, float*, float*, float, float, float);

#ifdef __cplusplus
}
#endif

#endif /* VELKORFBXNATIVE_H */
