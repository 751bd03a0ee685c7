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
 * - NaN and infinite floats: a value that would make the scene meaningless is refused by
 *   the call that receives it (each function says how); the rules per value are in the
 *   comments of the functions.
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
typedef struct VkFbxContext VkFbxContext;   /* One export job: its scene, options and target. */
typedef struct VkFbxNode VkFbxNode;         /* A frame (node) of the context's scene. */
typedef struct VkFbxMaterial VkFbxMaterial; /* A Phong material of the context's scene. */
typedef struct VkFbxTexture VkFbxTexture;   /* An image file texture of the context's scene. */
typedef struct VkFbxMesh VkFbxMesh;         /* A mesh attached to a frame. */
typedef struct VkFbxCluster VkFbxCluster;   /* The influence of one bone on a skinned mesh. */
/* Host-owned records of the skin and morph calls; each has its create and dispose call. */
typedef struct VkFbxClusterArray VkFbxClusterArray; /* The clusters of a skin by bone number. */
typedef struct VkFbxSkinContext VkFbxSkinContext;   /* A skin being filled, with its mesh matrix. */
typedef struct VkFbxMorphContext VkFbxMorphContext; /* A mesh's blend shape being filled. */
typedef struct VkFbxAnimContext VkFbxAnimContext;   /* The state of the animation calls. */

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
 * positive finite number (NaN, infinite, zero and negative factors are refused), or a context
 * that was already initialised (which stays as it was). A context whose arguments were refused
 * is left uninitialised and may be initialised again. A
 * context whose initialisation failed must still be disposed of. */
VKFBX_API bool VkFbxInitializeContext(VkFbxContext* pContext, const char* pFileName,
                                      int32_t pVersionIndex, int32_t pIsAscii, int32_t pIs60Fps,
                                      const char** pErrorMessage, float pScaleFactor);
typedef bool (*PFN_VkFbxInitializeContext)(VkFbxContext*, const char*, int32_t, int32_t, int32_t,
                                           const char**, float);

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

/* Sets how many threads the exports of pContext use to compress the arrays of binary FBX 7
 * files (large arrays in pieces, smaller ones several at once while the export goes on) and
 * to format large arrays of ASCII FBX 7 files: 1, the default, works on the calling thread
 * and starts no thread; 0 uses one thread per processor core; n above 1 uses up to n threads
 * during each export (never more than there is work to share out, nor, for the arrays
 * compressed at once, more than the processor cores). The written
 * file is the same byte for byte whatever the count, so output stays reproducible across
 * machines. Returns true when the count was taken; false, changing nothing, for a null or
 * uninitialised pContext or a negative pThreadCount. */
VKFBX_API bool VkFbxSetExportThreadCount(VkFbxContext* pContext, int32_t pThreadCount);
typedef bool (*PFN_VkFbxSetExportThreadCount)(VkFbxContext*, int32_t);

/* Chooses the deflate encoder of the compressed arrays that the exports of pContext write to
 * binary FBX 7 files: 0, the default, is zlib; 1 is libdeflate, which compresses faster (each
 * array as one stream, with the array and its compressed form in memory at once; with several
 * threads, arrays up to 64 MiB are compressed several at once, larger ones on the calling
 * thread); 2 is ISA-L, the fastest, which
 * compresses at its own fastest level whatever the compression level (a few percent more
 * bytes than zlib's level 1) and cuts large arrays into chunks compressed on the export's
 * threads like zlib. All three write valid zlib streams that inflate to the same bytes, but
 * the bytes of the streams differ; each encoder's file is the same byte for byte whatever the
 * thread count. Choose libdeflate or ISA-L only for files whose readers are known to decode
 * their streams: every reader's inflater has met zlib's streams for years, while some readers
 * still in use have mis-decoded streams of other encoders. Returns true when the encoder was
 * taken; false, changing nothing, for a null or uninitialised pContext or a pCompressor other
 * than 0, 1 and 2. */
VKFBX_API bool VkFbxSetExportCompressor(VkFbxContext* pContext, int32_t pCompressor);
typedef bool (*PFN_VkFbxSetExportCompressor)(VkFbxContext*, int32_t);

/* Makes the exports of pContext write the skins' bind pose (pEnable non-zero) or, the default,
 * the rest pose of the frame calls (pEnable 0). The bind pose is a pose named "BindPose" of
 * the bind type holding, for every skin connected to a mesh, the mesh frame and each bone
 * with its global matrix at bind time: the mesh frame's matrix of VkFbxMeshCreateSkinContext
 * and the bone's matrix that VkFbxMeshSkinAddCluster derives from the inverse bind matrix.
 * It takes the place of the rest pose in the file, and is built anew from the skins by every
 * export; an export of a scene without a skin connected to a mesh writes the rest pose. A
 * frame bound by several clusters (one bone of two skins, or a mesh frame of two skins) at
 * different matrices keeps the matrix of the first skin created, then of its first cluster;
 * each cluster still carries its own matrices, which readers that bind from the clusters
 * use. Returns true when the choice was taken; false, changing nothing, for a null or
 * uninitialised pContext. */
VKFBX_API bool VkFbxSetExportBindPose(VkFbxContext* pContext, int32_t pEnable);
typedef bool (*PFN_VkFbxSetExportBindPose)(VkFbxContext*, int32_t);

/* Makes the exports of pContext embed every texture's image in the file (pEnable non-zero)
 * or, the default, only name it (pEnable 0). The image is read from its path (as given to
 * VkFbxCreateTexture; a relative path from the working folder) by each export; the file
 * still names it too. An image that cannot be read fails the export: VkFbxExportScene
 * returns false, VkFbxGetExportErrorText says "Unable to read the image to embed: " and the
 * path, and the file that was there stays as it was. An empty image (0 bytes) and a texture
 * without file embed nothing and are named only. ASCII files hold the bytes as base64 text
 * (in strings of 1016 characters), so an ASCII file is about a third larger than its images.
 * Returns true when the choice was taken; false, changing nothing, for a null or
 * uninitialised pContext. */
VKFBX_API bool VkFbxSetExportEmbedImages(VkFbxContext* pContext, int32_t pEnable);
typedef bool (*PFN_VkFbxSetExportEmbedImages)(VkFbxContext*, int32_t);

/* Sets the frame rate the scene of pContext is written with, in frames per second. A rate of
 * the standard time modes (120, 100, 60, 50, 48, 30, 29.97, 25, 24, 23.976, 96, 72, 59.94,
 * 119.88 and 1000, each matched within 0.001, so that the fractional rates may be given as
 * these decimals) selects that mode; 29.97 selects the full-frame mode (frames are counted
 * whole, without drop-frame time codes). Any other positive rate is written as a custom rate.
 * Key times are not changed by it: keys given at whole frames of the rate land on whole
 * frames in readers. Without this call the file keeps the time mode that VkFbxInitializeContext
 * chose (60 frames per second for pIs60Fps, else the default mode); the later of the two
 * wins, and a later call of this one replaces an earlier one. Returns true when the rate was
 * taken; false, changing nothing, for a null or uninitialised pContext or a rate that is NaN,
 * infinite, zero or negative. */
VKFBX_API bool VkFbxSetExportFrameRate(VkFbxContext* pContext, double pFramesPerSecond);
typedef bool (*PFN_VkFbxSetExportFrameRate)(VkFbxContext*, double);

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
 * when pParentNode is null or a frame of another context, when the frame-path set is
 * non-empty and pFramePath (read only then) is null or not in it, when any of the nine
 * transform values is NaN or infinite (it would spoil the frame's global matrix, its pose
 * entry and every frame below it), when finite values so large that the frame's global
 * matrix overflows, or when memory runs out. Other finite values are taken as they are, zero
 * and negative scales included. */
VKFBX_API VkFbxNode* VkFbxExportSingleFrame(VkFbxContext* pContext, VkFbxNode* pParentNode,
                                            const char* pFramePath, const char* pFrameName,
                                            float pTranslationX, float pTranslationY,
                                            float pTranslationZ, float pRotationX, float pRotationY,
                                            float pRotationZ, float pScaleX, float pScaleY,
                                            float pScaleZ);
typedef VkFbxNode* (*PFN_VkFbxExportSingleFrame)(VkFbxContext*, VkFbxNode*, const char*,
                                                 const char*, float, float, float, float, float,
                                                 float, float, float, float);

/* Makes pNode a bone: gives it a new limb-node skeleton of display size pBoneSize (100 is
 * the default and is not stored), replacing its former attribute. Does nothing for a null
 * pContext, an uninitialised context, a null pNode or a frame of another context, and for
 * a NaN or infinite pBoneSize (the frame keeps the attribute it had). */
VKFBX_API void VkFbxSetJointsNode_CastToBone(VkFbxContext* pContext, VkFbxNode* pNode,
                                             float pBoneSize);
typedef void (*PFN_VkFbxSetJointsNode_CastToBone)(VkFbxContext*, VkFbxNode*, float);

/* As VkFbxSetJointsNode_CastToBone, and gives pNode's parent a new limb-node skeleton of the
 * same size too (replacing whatever attribute the parent had), so that the link from the
 * parent to pNode is a bone. A node without parent only becomes a bone itself. Does nothing
 * for a null pContext, an uninitialised context, a null pNode or a frame of another context,
 * and for a NaN or infinite pBoneSize. */
VKFBX_API void VkFbxSetJointsNode_BoneInPath(VkFbxContext* pContext, VkFbxNode* pNode,
                                             float pBoneSize);
typedef void (*PFN_VkFbxSetJointsNode_BoneInPath)(VkFbxContext*, VkFbxNode*, float);

/* Makes pNode a plain frame: gives it a new null attribute, replacing its former attribute.
 * The null is drawn as a cross when pNode has no children yet, and as nothing otherwise.
 * Does nothing for a null pContext, an uninitialised context, a null pNode or a frame of
 * another context. */
VKFBX_API void VkFbxSetJointsNode_Generic(VkFbxContext* pContext, VkFbxNode* pNode);
typedef void (*PFN_VkFbxSetJointsNode_Generic)(VkFbxContext*, VkFbxNode*);

/* ---------------------------------------------------------------------------------------
 * Cameras and lights. Each call gives a frame a camera or a light, replacing the null, bone,
 * camera or light it had (the latest call wins); a frame that carries a mesh is refused (its
 * geometry and skin would be lost), as are a null or uninitialised pContext, a null
 * pFrameNode or a frame of another context, and the values each call names. A refused call
 * returns false and leaves the frame as it was.
 *
 * Directions are those of the file: a camera looks along its frame's +X axis with +Y up, and a
 * directional or spot light shines along its frame's -Y axis, so readers show the camera or
 * light where the frame's axes point. A host whose cameras and lights look along -Z with +Y
 * up (glTF, OpenGL) gives each a child frame of its own frame with the rotation (0, 90, 0)
 * for a camera or (90, 0, 0) for a light (XYZ Euler degrees, as every frame call takes them).
 * Clip planes and view heights are in scene units, like translations.
 * ------------------------------------------------------------------------------------- */

/* Makes pFrameNode a perspective camera with the vertical field of view
 * pVerticalFieldOfView in degrees (above 0, below 180), the aspect ratio pAspectRatio (width
 * over height, above 0) and the clip planes pNearPlane (above 0) and pFarPlane (above
 * pNearPlane). The file holds the horizontal field of view ("FieldOfView" with the
 * horizontal aperture mode) and, for readers that take the view from the lens, a film whose
 * larger side is 35 mm and the focal length that gives the same view. Returns true when the
 * frame got the camera; false as said above and for a NaN, infinite or out-of-range value. */
VKFBX_API bool VkFbxSetFrameCameraPerspective(VkFbxContext* pContext, VkFbxNode* pFrameNode,
                                              float pVerticalFieldOfView, float pAspectRatio,
                                              float pNearPlane, float pFarPlane);
typedef bool (*PFN_VkFbxSetFrameCameraPerspective)(VkFbxContext*, VkFbxNode*, float, float, float,
                                                   float);

/* Makes pFrameNode a perspective camera of focal length pFocalLength and film pFilmWidth by
 * pFilmHeight (millimetres, each above 0; the aspect ratio is the film's), with the clip
 * planes as VkFbxSetFrameCameraPerspective takes them. Returns as that call does. three.js
 * takes the view from the focal length on a film whose larger side is 35 mm whatever the
 * film written, so its view matches only for such a film. */
VKFBX_API bool VkFbxSetFrameCameraFocalLength(VkFbxContext* pContext, VkFbxNode* pFrameNode,
                                              float pFocalLength, float pFilmWidth,
                                              float pFilmHeight, float pNearPlane, float pFarPlane);
typedef bool (*PFN_VkFbxSetFrameCameraFocalLength)(VkFbxContext*, VkFbxNode*, float, float, float,
                                                   float, float);

/* Makes pFrameNode an orthographic camera whose view is pViewHeight high (scene units, above
 * 0) and pViewHeight * pAspectRatio wide (pAspectRatio above 0), with the clip planes
 * pNearPlane (0 or above) and pFarPlane (above pNearPlane). Readers scale the file's
 * "OrthoZoom" differently; it holds the view's larger extent (the width when pAspectRatio is
 * 1 or more, else the height) in metres, which Blender shows as the camera's orthographic
 * scale. Returns true when the frame got the camera; false as said above and for a NaN,
 * infinite or out-of-range value. */
VKFBX_API bool VkFbxSetFrameCameraOrthographic(VkFbxContext* pContext, VkFbxNode* pFrameNode,
                                               float pViewHeight, float pAspectRatio,
                                               float pNearPlane, float pFarPlane);
typedef bool (*PFN_VkFbxSetFrameCameraOrthographic)(VkFbxContext*, VkFbxNode*, float, float, float,
                                                    float);

/* Makes pFrameNode a light: pLightType 0 point, 1 directional, 2 spot; the colour (pRed,
 * pGreen, pBlue, each 0 or above; 1 is full); the strength pIntensity (0 or above; 1 is the
 * nominal strength, stored as "Intensity" 100, which Blender reads as 1 W and assimp and
 * three.js as a factor of 1); pDecayType 0 none, 1 linear, 2 quadratic; for a spot light the
 * full cone angles in degrees, pInnerConeAngle for the fully lit core and pOuterConeAngle for
 * the edge (0 <= inner <= outer, 0 < outer <= 180; other types ignore both); and
 * pCastShadows non-zero when the light casts shadows. Returns true when the frame got the
 * light; false as said above, for a type or decay outside its range, and for a NaN,
 * infinite or negative colour or intensity or spot angles outside their ranges. */
VKFBX_API bool VkFbxSetFrameLight(VkFbxContext* pContext, VkFbxNode* pFrameNode, int32_t pLightType,
                                  float pRed, float pGreen, float pBlue, float pIntensity,
                                  int32_t pDecayType, float pInnerConeAngle, float pOuterConeAngle,
                                  int32_t pCastShadows);
typedef bool (*PFN_VkFbxSetFrameLight)(VkFbxContext*, VkFbxNode*, int32_t, float, float, float,
                                       float, int32_t, float, float, int32_t);

/* ---------------------------------------------------------------------------------------
 * Materials and textures. Every material is a Phong material and every texture an image
 * file; each create call makes a new object (nothing is looked up by name). Textures are
 * linked to five material channels, and materials are attached to frames in the order the
 * frame's mesh refers to them by its per-triangle material indices. Material and texture
 * handles belong to the context and stay valid until it is disposed of; handles of two
 * different contexts are never linked together.
 * ------------------------------------------------------------------------------------- */

/* Starts new lists of the context's materials and textures (the previous lists are released;
 * their objects stay in the scene) with room for pMaterialCount materials and pTextureCount
 * textures (none for counts of 0 or less; counts above 65536 reserve room for 65536, and the
 * lists grow beyond as needed). Call it once before creating them. Materials and
 * textures created without it exist in the scene all the same. Does nothing for a null
 * pContext. */
VKFBX_API void VkFbxPrepareMaterials(VkFbxContext* pContext, int32_t pMaterialCount,
                                     int32_t pTextureCount);
typedef void (*PFN_VkFbxPrepareMaterials)(VkFbxContext*, int32_t, int32_t);

/* Creates a texture for the image file pFilePath (bytes taken as given; a relative path is
 * taken from the working folder at export time). The texture is named by the path and uses
 * UV mapping with offset 0, 0 and scale 1, 1. Each export writes the image's path as given
 * and relative to the exported file's folder. An empty or null path gives a texture without
 * file. Two calls with the same path give two textures. Returns the new texture; null for a
 * null or uninitialised pContext or when memory runs out. */
VKFBX_API VkFbxTexture* VkFbxCreateTexture(VkFbxContext* pContext, const char* pFilePath);
typedef VkFbxTexture* (*PFN_VkFbxCreateTexture)(VkFbxContext*, const char*);

/* Sets pTexture's UV offset (pOffsetU, pOffsetV) and scale (pScaleU, pScaleV), then links it
 * to a channel of pMaterial: pSlot 0 diffuse colour, 1 normal map, 2 specular colour, 3 bump,
 * 4 emissive colour (the texture gives the colour the surface emits).
 * The offset and scale belong to the texture, so a texture linked several times keeps the
 * values of the last call; any other pSlot only sets them. A NaN or infinite offset is
 * stored as 0 and such a scale as 1. Each call makes a new link. Does
 * nothing when pTexture or pMaterial is null or when they belong to different contexts. */
VKFBX_API void VkFbxLinkTexture(int32_t pSlot, VkFbxTexture* pTexture, VkFbxMaterial* pMaterial,
                                float pOffsetU, float pOffsetV, float pScaleU, float pScaleV);
typedef void (*PFN_VkFbxLinkTexture)(int32_t, VkFbxTexture*, VkFbxMaterial*, float, float, float,
                                     float);

/* Creates the Phong material pMaterialName (taken byte for byte; names need not be unique)
 * with the diffuse, ambient, emissive, specular and reflection colours (red, green, blue in
 * 0 to 1), the specular exponent pShininess and pTransparency (0 opaque to 1 clear, stored
 * as the material's transparency factor over a white transparent colour, so that the file's
 * opacity is 1 - pTransparency). The other factors are 1. Values equal to the defaults
 * (diffuse 0.8, ambient and specular 0.2, emissive and reflection 0, shininess 20,
 * transparency 0) are not stored. A NaN or infinite colour component, shininess or
 * transparency is stored as 0 (refusing the material would shift the host's material
 * indices). Returns the new material; null for a null or
 * uninitialised pContext, a null pMaterialName, or when memory runs out. */
VKFBX_API VkFbxMaterial* VkFbxCreateMaterial(VkFbxContext* pContext, const char* pMaterialName,
                                             float pDiffuseR, float pDiffuseG, float pDiffuseB,
                                             float pAmbientR, float pAmbientG, float pAmbientB,
                                             float pEmissiveR, float pEmissiveG, float pEmissiveB,
                                             float pSpecularR, float pSpecularG, float pSpecularB,
                                             float pReflectionR, float pReflectionG,
                                             float pReflectionB, float pShininess,
                                             float pTransparency);
typedef VkFbxMaterial* (*PFN_VkFbxCreateMaterial)(VkFbxContext*, const char*, float, float, float,
                                                  float, float, float, float, float, float, float,
                                                  float, float, float, float, float, float, float);

/* Appends pMaterial to pFrameNode's material list (a material may be attached to several
 * frames, and twice to one). Returns its position in the list, the index that the frame's
 * mesh uses for it; 0 when either is null or they belong to different contexts, which
 * attaches nothing. */
VKFBX_API int32_t VkFbxAddMaterialToFrame(VkFbxNode* pFrameNode, VkFbxMaterial* pMaterial);
typedef int32_t (*PFN_VkFbxAddMaterialToFrame)(VkFbxNode*, VkFbxMaterial*);

/* Asks viewers to draw pFrameNode textured. Does nothing for a null pFrameNode. */
VKFBX_API void VkFbxSetFrameShadingModeToTextureShading(VkFbxNode* pFrameNode);
typedef void (*PFN_VkFbxSetFrameShadingModeToTextureShading)(VkFbxNode*);

/* ---------------------------------------------------------------------------------------
 * Meshes. Each frame that carries geometry gets one triangle mesh. The calls fit this order:
 * VkFbxMeshCreateMesh on the frame; VkFbxMeshInitControlPoints with the vertex count;
 * VkFbxMeshSetControlPoint for every vertex; the element calls for the attributes the mesh
 * has -- normals, tangents, colours and the material element first, then the UV sets (one
 * diffuse set per UV channel, normal-map sets); the ...Add calls once per vertex for every
 * element, in vertex order; VkFbxMeshAddPolygon once per triangle.
 *
 * Every vertex attribute holds one value per control point, in control point order; the
 * material element holds one index per triangle into the materials of the frame. Values are
 * widened to doubles; a NaN or infinite component of a position, normal, UV or tangent is
 * stored as 0 (a refused value would shift every later one onto the wrong control point),
 * and colours are clamped as their call says. A mesh handle belongs to its context and stays valid
 * until the context is disposed of; the host never frees it. Every call except VkFbxMeshCreateMesh
 * does nothing for a null pMesh.
 *
 * The layers the elements land in follow from the order of the calls:
 * - Element calls of a kind put one element into every layer that lacks that kind (a new
 *   layer when all have one). Normals, tangents, colours and the material element created
 *   while only layer 0 exists land in layer 0. Created after a second UV set has made layer
 *   1, such a call fills layers 0 and 1; only the element of the highest layer gets its
 *   modes set, yet element index 0 of the ...Add calls fills the one in layer 0, which
 *   importers then see without mapping. Create these elements before the UV sets.
 * - A material element created before the triangles gives every triangle its index. Created
 *   after the last triangle, it holds no index; created between triangles, the earlier ones
 *   get index 0. When the very first triangle names a material other than -1 and no material
 *   element exists, an unmapped one is made in layer 0, and a later
 *   VkFbxMeshCreateElementMaterial goes to layer 1, where no triangle index ever lands.
 * - A UV set is named "UV" followed by its index in decimal (UV0, UV12, UV-1); diffuse and
 *   normal-map sets share these names, and values are added to a set by its name. A set
 *   created when several layers lack its channel leaves empty unnamed sets in the lower ones.
 *
 * Nothing is written outside what the host created: an index that names no control point,
 * no element or no UV set makes a call do nothing, as stated per call.
 * ------------------------------------------------------------------------------------- */

/* Creates a mesh named like pFrameNode and makes it the frame's attribute, replacing the
 * frame's former attribute. Returns the mesh; null, creating nothing, for a null or
 * uninitialised pContext, a null pFrameNode or a frame of another context. */
VKFBX_API VkFbxMesh* VkFbxMeshCreateMesh(VkFbxContext* pContext, VkFbxNode* pFrameNode);
typedef VkFbxMesh* (*PFN_VkFbxMeshCreateMesh)(VkFbxContext*, VkFbxNode*);

/* Discards the mesh's control points and makes exactly pCount points at (0, 0, 0); 0 or a
 * negative count leaves none (a mesh without control points is written without geometry).
 * Triangles and elements stay. A triangle with a corner at or past the count is left out of
 * the files written while the mesh has fewer points than it names (with its material index);
 * it stays in the mesh and is written again once the mesh has those points. */
VKFBX_API void VkFbxMeshInitControlPoints(VkFbxMesh* pMesh, int32_t pCount);
typedef void (*PFN_VkFbxMeshInitControlPoints)(VkFbxMesh*, int32_t);

/* Sets control point pIndex to (pX, pY, pZ). Does nothing for an index outside 0 to the
 * count given to VkFbxMeshInitControlPoints minus 1. */
VKFBX_API void VkFbxMeshSetControlPoint(VkFbxMesh* pMesh, int32_t pIndex, float pX, float pY,
                                        float pZ);
typedef void (*PFN_VkFbxMeshSetControlPoint)(VkFbxMesh*, int32_t, float, float, float);

/* Appends the triangle of the control points pIndex0, pIndex1, pIndex2 (in that winding)
 * with the material index pMaterialIndex (an index into the frame's materials; -1 for none),
 * which the material element records (see above). Does nothing, adding no triangle, when a
 * corner names no control point (outside 0 to the control point count minus 1): add the
 * triangles after VkFbxMeshInitControlPoints. */
VKFBX_API void VkFbxMeshAddPolygon(VkFbxMesh* pMesh, int32_t pMaterialIndex, int32_t pIndex0,
                                   int32_t pIndex1, int32_t pIndex2);
typedef void (*PFN_VkFbxMeshAddPolygon)(VkFbxMesh*, int32_t, int32_t, int32_t, int32_t);

/* Creates a normal element (one normal per control point). */
VKFBX_API void VkFbxMeshCreateElementNormal(VkFbxMesh* pMesh);
typedef void (*PFN_VkFbxMeshCreateElementNormal)(VkFbxMesh*);

/* Creates the diffuse UV set named "UV<pUVIndex>" (one UV per control point) in the first
 * layer without a diffuse set, or a new layer. Does nothing when a UV set of that name (of
 * either channel) exists already. */
VKFBX_API void VkFbxMeshCreateDiffuseUV(VkFbxMesh* pMesh, int32_t pUVIndex);
typedef void (*PFN_VkFbxMeshCreateDiffuseUV)(VkFbxMesh*, int32_t);

/* As VkFbxMeshCreateDiffuseUV for a normal-map UV set. */
VKFBX_API void VkFbxMeshCreateNormalMapUV(VkFbxMesh* pMesh, int32_t pUVIndex);
typedef void (*PFN_VkFbxMeshCreateNormalMapUV)(VkFbxMesh*, int32_t);

/* Creates a tangent element (one tangent with its w per control point). */
VKFBX_API void VkFbxMeshCreateElementTangent(VkFbxMesh* pMesh);
typedef void (*PFN_VkFbxMeshCreateElementTangent)(VkFbxMesh*);

/* Creates a vertex colour element (one colour per control point). */
VKFBX_API void VkFbxMeshCreateElementVertexColor(VkFbxMesh* pMesh);
typedef void (*PFN_VkFbxMeshCreateElementVertexColor)(VkFbxMesh*);

/* Creates the material element: one material index per triangle, from the triangles added
 * after this call (see above). */
VKFBX_API void VkFbxMeshCreateElementMaterial(VkFbxMesh* pMesh);
typedef void (*PFN_VkFbxMeshCreateElementMaterial)(VkFbxMesh*);

/* Appends the normal (pX, pY, pZ) to normal element pElementIndex (0 is the first layer
 * holding a normal element). Does nothing when there is no such element. */
VKFBX_API void VkFbxMeshElementNormalAdd(VkFbxMesh* pMesh, int32_t pElementIndex, float pX,
                                         float pY, float pZ);
typedef void (*PFN_VkFbxMeshElementNormalAdd)(VkFbxMesh*, int32_t, float, float, float);

/* Appends the texture coordinate (pU, pV) to the UV set "UV<pUVIndex>". Does nothing when
 * there is no set of that name. */
VKFBX_API void VkFbxMeshElementUVAdd(VkFbxMesh* pMesh, int32_t pUVIndex, float pU, float pV);
typedef void (*PFN_VkFbxMeshElementUVAdd)(VkFbxMesh*, int32_t, float, float);

/* Appends the tangent (pX, pY, pZ) with handedness pW to tangent element pElementIndex.
 * Does nothing when there is no such element. */
VKFBX_API void VkFbxMeshElementTangentAdd(VkFbxMesh* pMesh, int32_t pElementIndex, float pX,
                                          float pY, float pZ, float pW);
typedef void (*PFN_VkFbxMeshElementTangentAdd)(VkFbxMesh*, int32_t, float, float, float, float);

/* Appends the colour (pR, pG, pB, pA) to vertex colour element pElementIndex, each
 * component clamped to 0 to 1 (NaN gives 0). Does nothing when there is no such element. */
VKFBX_API void VkFbxMeshElementVertexColorAdd(VkFbxMesh* pMesh, int32_t pElementIndex, float pR,
                                              float pG, float pB, float pA);
typedef void (*PFN_VkFbxMeshElementVertexColorAdd)(VkFbxMesh*, int32_t, float, float, float, float);

/* ---------------------------------------------------------------------------------------
 * Skins. A skinned mesh gets one cluster per bone: the host keeps a cluster array indexed by
 * its own bone numbers, creates a cluster for every bone that exists as a frame (appending
 * null for a bone without one), adds each vertex influence with VkFbxMeshSetBoneWeight,
 * opens a skin context on the mesh frame, hands over every bone's bind matrix with
 * VkFbxMeshSkinAddCluster and connects the skin to the mesh with VkFbxMeshAddDeformer. The
 * cluster array and the skin context belong to the host, which releases them with their
 * dispose calls (at any time: the file is written from the scene); clusters and skins belong
 * to the context.
 * ------------------------------------------------------------------------------------- */

/* Creates a cluster array with room for pCount bones and no entries: every slot reads as
 * empty until clusters are appended. A pCount of 0 or less gives an array without room that
 * grows on the first append; counts above 65536 reserve room for 65536, and the array grows
 * beyond as clusters are appended. Returns null only when memory runs out. Release it with
 * VkFbxMeshDisposeClusterArray. */
VKFBX_API VkFbxClusterArray* VkFbxMeshCreateClusterArray(int32_t pCount);
typedef VkFbxClusterArray* (*PFN_VkFbxMeshCreateClusterArray)(int32_t);

/* Releases the array that *ppClusterArray points to (not its clusters, which stay in the
 * scene) and sets *ppClusterArray to null. Does nothing when ppClusterArray is null. */
VKFBX_API void VkFbxMeshDisposeClusterArray(VkFbxClusterArray** ppClusterArray);
typedef void (*PFN_VkFbxMeshDisposeClusterArray)(VkFbxClusterArray**);

/* Creates the cluster of the bone frame pBoneNode, named after the bone with "Cluster"
 * appended (Spine gives SpineCluster), linked to the bone, with link mode "Total1" (the
 * weights of a vertex add up to one). Returns it; null for a null or uninitialised pContext
 * or a null pBoneNode (or a frame of another context). */
VKFBX_API VkFbxCluster* VkFbxMeshCreateCluster(VkFbxContext* pContext, VkFbxNode* pBoneNode);
typedef VkFbxCluster* (*PFN_VkFbxMeshCreateCluster)(VkFbxContext*, VkFbxNode*);

/* Appends pCluster (null stands for a bone without cluster) to the array, so that the n-th
 * append fills slot n; the array grows when full. Does nothing for a null pClusterArray. */
VKFBX_API void VkFbxMeshAddCluster(VkFbxClusterArray* pClusterArray, VkFbxCluster* pCluster);
typedef void (*PFN_VkFbxMeshAddCluster)(VkFbxClusterArray*, VkFbxCluster*);

/* 1 when slot pIndex of the array holds a cluster; 0 for an empty slot, a position outside
 * the array (negative or past its room) or a null pClusterArray. */
VKFBX_API int32_t FbxClusterArray_HasItemAt(VkFbxClusterArray* pClusterArray, int32_t pIndex);
typedef int32_t (*PFN_FbxClusterArray_HasItemAt)(VkFbxClusterArray*, int32_t);

/* Adds vertex pControlPointIndex with weight pWeight to the cluster in slot pClusterIndex.
 * Weights are stored as given (not normalised or clamped; a vertex added twice has two
 * entries). Does nothing for a null pClusterArray, an empty slot, a position outside the
 * array, a negative pControlPointIndex or a NaN or infinite pWeight. The mesh may get its
 * control points later, so the index is checked when the file is written: a weight whose
 * pControlPointIndex names no control point of the skinned mesh at export is left out of the
 * file (as triangles with a corner past the control points are). */
VKFBX_API void VkFbxMeshSetBoneWeight(VkFbxClusterArray* pClusterArray, int32_t pClusterIndex,
                                      int32_t pControlPointIndex, float pWeight);
typedef void (*PFN_VkFbxMeshSetBoneWeight)(VkFbxClusterArray*, int32_t, int32_t, float);

/* Opens a skin context: a new, empty skin in pContext's scene and the global matrix of the
 * mesh frame pFrameNode from its local values and those of its parents (identity when
 * pFrameNode is null or of another context than an initialised pContext). For a null or
 * uninitialised pContext the context holds no skin and the skin calls only set cluster
 * matrices, relative to pFrameNode's global matrix all the same. Returns null only
 * when memory runs out. Release it with VkFbxMeshDisposeSkinContext. */
VKFBX_API VkFbxSkinContext* VkFbxMeshCreateSkinContext(VkFbxContext* pContext,
                                                       VkFbxNode* pFrameNode);
typedef VkFbxSkinContext* (*PFN_VkFbxMeshCreateSkinContext)(VkFbxContext*, VkFbxNode*);

/* Releases the skin context that *ppSkinContext points to (not its skin) and sets
 * *ppSkinContext to null. Does nothing when ppSkinContext is null. */
VKFBX_API void VkFbxMeshDisposeSkinContext(VkFbxSkinContext** ppSkinContext);
typedef void (*PFN_VkFbxMeshDisposeSkinContext)(VkFbxSkinContext**);

/* Binds the cluster in slot pClusterIndex: pBoneMatrix is the bone's inverse bind matrix
 * relative to the mesh, 16 floats in rows (row 3 holds the translation, points are row
 * vectors). The cluster's transform becomes the mesh frame's global matrix M and its
 * transform link (the bone's global matrix at binding) M times the inverse of pBoneMatrix;
 * the file's "Transform" is then pBoneMatrix itself. Each export also gives the cluster the
 * global matrix of the frame holding the bone's skeleton (its nearest ancestor that is not a
 * bone, as the joint calls made the frames by then; identity under the root). The cluster is
 * added to the context's skin. Does nothing for a null pSkinContext, pClusterArray or
 * pBoneMatrix, an empty slot, a position outside the array, a cluster of another context or a
 * pBoneMatrix holding a NaN or infinite value. */
VKFBX_API void VkFbxMeshSkinAddCluster(VkFbxSkinContext* pSkinContext,
                                       VkFbxClusterArray* pClusterArray, int32_t pClusterIndex,
                                       const float* pBoneMatrix);
typedef void (*PFN_VkFbxMeshSkinAddCluster)(VkFbxSkinContext*, VkFbxClusterArray*, int32_t,
                                            const float*);

/* Makes the context's skin a deformer of pMesh, once it holds at least one cluster; a skin
 * without clusters stays unconnected and deforms nothing. Does nothing for a null
 * pSkinContext or pMesh, a context without skin or a mesh of another context. */
VKFBX_API void VkFbxMeshAddDeformer(VkFbxSkinContext* pSkinContext, VkFbxMesh* pMesh);
typedef void (*PFN_VkFbxMeshAddDeformer)(VkFbxSkinContext*, VkFbxMesh*);

/* ---------------------------------------------------------------------------------------
 * Blend shapes (morph targets). A morph context remembers a mesh, its blend shape, the latest
 * channel and the latest target shape, so that channels, targets and moved vertices are
 * streamed one call at a time: initialise the context on the mesh frame, then per channel
 * VkFbxMorphAddBlendShapeChannel and per target of the channel
 * VkFbxMorphAddBlendShapeChannelShape, VkFbxMorphCopyBlendShapeControlPoints and
 * VkFbxMorphSetBlendShapeVertex for each moved vertex (and, for a mesh with normals,
 * VkFbxMorphCopyBlendShapeControlPointsNormal and VkFbxMorphSetBlendShapeVertexNormal).
 * Target positions are full positions; the file keeps only vertices that differ from the
 * mesh by more than 1e-6. The context belongs to the host; the objects to the context.
 * ------------------------------------------------------------------------------------- */

/* Returns a new, empty morph context; null only when memory runs out. Release it with
 * VkFbxMorphDisposeContext. */
VKFBX_API VkFbxMorphContext* VkFbxMorphCreateContext(void);
typedef VkFbxMorphContext* (*PFN_VkFbxMorphCreateContext)(void);

/* Points the morph context at the mesh of frame pFrameNode and gives that mesh a new blend
 * shape deformer, named after the mesh with "BlendShape" appended (Head gives
 * HeadBlendShape); channels added afterwards go to it. A second call on the same frame adds
 * a second blend shape. Does nothing for a null argument, an uninitialised pContext, a frame
 * of another context or a frame without mesh. */
VKFBX_API void VkFbxMorphInitializeContext(VkFbxContext* pContext, VkFbxMorphContext* pMorphContext,
                                           VkFbxNode* pFrameNode);
typedef void (*PFN_VkFbxMorphInitializeContext)(VkFbxContext*, VkFbxMorphContext*, VkFbxNode*);

/* Releases the morph context that *ppMorphContext points to (not the objects it names) and
 * sets *ppMorphContext to null. Does nothing when ppMorphContext is null. */
VKFBX_API void VkFbxMorphDisposeContext(VkFbxMorphContext** ppMorphContext);
typedef void (*PFN_VkFbxMorphDisposeContext)(VkFbxMorphContext**);

/* Creates the channel pChannelName (one morph target, weight 0 until animated) and adds it to
 * the context's blend shape; it becomes the latest channel. Does nothing for a null argument
 * or an uninitialised pContext. */
VKFBX_API void VkFbxMorphAddBlendShapeChannel(VkFbxContext* pContext,
                                              VkFbxMorphContext* pMorphContext,
                                              const char* pChannelName);
typedef void (*PFN_VkFbxMorphAddBlendShapeChannel)(VkFbxContext*, VkFbxMorphContext*, const char*);

/* Creates the target shape pShapeName (null means the empty name) and adds it to the latest
 * channel with full weight pFullWeight (the channel weight, in percent, at which the target
 * is fully applied; several targets of a channel are in-betweens). It becomes the latest
 * shape, also when there is no channel yet (it is then never written). A NaN or infinite
 * pFullWeight is refused: the shape becomes the latest shape all the same (so that the calls
 * filling it in leave the earlier targets alone) but joins no channel and is never written.
 * Does nothing for a null pContext or pMorphContext or an uninitialised pContext. */
VKFBX_API void VkFbxMorphAddBlendShapeChannelShape(VkFbxContext* pContext,
                                                   VkFbxMorphContext* pMorphContext,
                                                   const char* pShapeName, float pFullWeight);
typedef void (*PFN_VkFbxMorphAddBlendShapeChannelShape)(VkFbxContext*, VkFbxMorphContext*,
                                                        const char*, float);

/* Sets the weight of the latest channel in the rest pose, in percent (0 to 100): 0, the
 * weight of a new channel, leaves the mesh as it is, 100 applies the channel fully. Readers
 * show it where no animation drives the channel; keys of the channel's weight override it
 * while a clip plays. Returns true when the weight was taken; false, changing nothing, for a
 * null pContext or pMorphContext, an uninitialised pContext, a morph context without channel
 * (or one whose channel belongs to another context) and a pPercent that is NaN, infinite or
 * outside 0 to 100. */
VKFBX_API bool VkFbxMorphSetBlendShapeChannelDeformPercent(VkFbxContext* pContext,
                                                           VkFbxMorphContext* pMorphContext,
                                                           float pPercent);
typedef bool (*PFN_VkFbxMorphSetBlendShapeChannelDeformPercent)(VkFbxContext*, VkFbxMorphContext*,
                                                                float);

/* Gives the latest shape a copy of every control point of the mesh, in order. Does nothing
 * for a null pMorphContext or one without mesh or shape. */
VKFBX_API void VkFbxMorphCopyBlendShapeControlPoints(VkFbxMorphContext* pMorphContext);
typedef void (*PFN_VkFbxMorphCopyBlendShapeControlPoints)(VkFbxMorphContext*);

/* Sets vertex pVertexIndex of the latest shape to the position (pX, pY, pZ). Does nothing
 * for a null pMorphContext, one without shape, or a pVertexIndex at or past the shape's
 * control point count (copy the mesh's points first), or a NaN or infinite coordinate. */
VKFBX_API void VkFbxMorphSetBlendShapeVertex(VkFbxMorphContext* pMorphContext,
                                             uint32_t pVertexIndex, float pX, float pY, float pZ);
typedef void (*PFN_VkFbxMorphSetBlendShapeVertex)(VkFbxMorphContext*, uint32_t, float, float,
                                                  float);

/* Gives the latest shape a copy of the mesh's normals (first layer, with their mapping). Does
 * nothing for a null pMorphContext, one without mesh or shape, or a mesh without normals. */
VKFBX_API void VkFbxMorphCopyBlendShapeControlPointsNormal(VkFbxMorphContext* pMorphContext);
typedef void (*PFN_VkFbxMorphCopyBlendShapeControlPointsNormal)(VkFbxMorphContext*);

/* Sets normal pVertexIndex of the latest shape to (pX, pY, pZ). Only normals of moved
 * vertices reach the file. Does nothing for a null pMorphContext, one without shape, a shape
 * without normals (copy the mesh's normals first), a pVertexIndex at or past the shape's
 * control point count, or a NaN or infinite component. */
VKFBX_API void VkFbxMorphSetBlendShapeVertexNormal(VkFbxMorphContext* pMorphContext,
                                                   uint32_t pVertexIndex, float pX, float pY,
                                                   float pZ);
typedef void (*PFN_VkFbxMorphSetBlendShapeVertexNormal)(VkFbxMorphContext*, uint32_t, float, float,
                                                        float);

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
VKFBX_API void VkFbxAnimPrepareStackAndLayer(VkFbxContext* pContext, VkFbxAnimContext* pAnimContext,
                                             const char* pTakeName);
typedef void (*PFN_VkFbxAnimPrepareStackAndLayer)(VkFbxContext*, VkFbxAnimContext*, const char*);

/* Makes pFrameNode the frame that the key calls animate: takes (creating them the first time
 * in the current clip) its translation, rotation and scaling curves, X, Y and Z. New curves
 * start from the frame's current local values. Loading a frame again in the same clip adds
 * to the same curves. Without a current clip (VkFbxAnimPrepareStackAndLayer) the key calls
 * that follow do nothing. The scene's root frame (VkFbxGetSceneRootNode) is no frame of the
 * file: for it no curves are made and the key calls that follow do nothing. Does nothing when
 * either argument is null or when the frame belongs to another export context than the
 * current clip. */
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
 * Do nothing for a null pAnimContext or before VkFbxAnimLoadCurves, and refuse the key (on
 * all three curves, which stay as they were) when pTime or a value is NaN or infinite or
 * pTime lies more than 1e8 seconds from 0 (beyond what a file's key times hold). */
VKFBX_API void VkFbxAnimAddScalingKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                      float pY, float pZ);
typedef void (*PFN_VkFbxAnimAddScalingKey)(VkFbxAnimContext*, float, float, float, float);
VKFBX_API void VkFbxAnimAddRotationKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                       float pY, float pZ);
typedef void (*PFN_VkFbxAnimAddRotationKey)(VkFbxAnimContext*, float, float, float, float);
VKFBX_API void VkFbxAnimAddTranslationKey(VkFbxAnimContext* pAnimContext, float pTime, float pX,
                                          float pY, float pZ);
typedef void (*PFN_VkFbxAnimAddTranslationKey)(VkFbxAnimContext*, float, float, float, float);

/* Runs the Euler filter over the loaded frame's rotation curves: each key's angles become
 * the equivalent angles (same orientation) closest to the previous key's, the first key's
 * closest to (0, 0, 0), so that interpolation never spins the long way round. A single key
 * stays as it is. pFilterPrecision (degrees) is accepted for compatibility and does not
 * change the result. Does nothing for a null pAnimContext or one created without the
 * filter. */
VKFBX_API void VkFbxAnimApplyEulerFilter(VkFbxAnimContext* pAnimContext, float pFilterPrecision);
typedef void (*PFN_VkFbxAnimApplyEulerFilter)(VkFbxAnimContext*, float);

/* Blend shape weights. For a frame with a mesh: VkFbxAnimGetCurrentBlendShapeChannelCount;
 * then for each channel of interest VkFbxAnimIsBlendShapeChannelMatch (to find it by name),
 * VkFbxAnimBeginBlendShapeAnimCurve, any number of VkFbxAnimAddBlendShapeKeyframe and
 * VkFbxAnimEndBlendShapeAnimCurve. The channels are those of the mesh's first blend shape;
 * the curves belong to the current clip. */

/* Makes pFrameNode's mesh the one whose blend shape weights the calls below key, and returns
 * the number of channels of its first blend shape: 0 when the frame has no mesh or the mesh
 * no blend shape (the calls below then do nothing), and for a null argument. */
VKFBX_API int32_t VkFbxAnimGetCurrentBlendShapeChannelCount(VkFbxAnimContext* pAnimContext,
                                                            VkFbxNode* pFrameNode);
typedef int32_t (*PFN_VkFbxAnimGetCurrentBlendShapeChannelCount)(VkFbxAnimContext*, VkFbxNode*);

/* True when channel pChannelIndex of the current blend shape is named pChannelName (byte for
 * byte, case-sensitive, without namespace). False for a null argument, without a current
 * blend shape or for an index outside 0 to the channel count - 1. */
VKFBX_API bool VkFbxAnimIsBlendShapeChannelMatch(VkFbxAnimContext* pAnimContext,
                                                 int32_t pChannelIndex, const char* pChannelName);
typedef bool (*PFN_VkFbxAnimIsBlendShapeChannelMatch)(VkFbxAnimContext*, int32_t, const char*);

/* Takes (creating it the first time in the current clip) the weight curve of channel
 * pChannelIndex of the current mesh's blend shape, starting from the channel's current
 * weight, and opens a bracket of key calls on it. Without a current mesh or clip, or for an
 * index that names no channel, the keyframe calls that follow do nothing. */
VKFBX_API void VkFbxAnimBeginBlendShapeAnimCurve(VkFbxAnimContext* pAnimContext,
                                                 int32_t pChannelIndex);
typedef void (*PFN_VkFbxAnimBeginBlendShapeAnimCurve)(VkFbxAnimContext*, int32_t);

/* Closes the bracket of VkFbxAnimBeginBlendShapeAnimCurve. Does nothing for a null
 * pAnimContext or without a weight curve. */
VKFBX_API void VkFbxAnimEndBlendShapeAnimCurve(VkFbxAnimContext* pAnimContext);
typedef void (*PFN_VkFbxAnimEndBlendShapeAnimCurve)(VkFbxAnimContext*);

/* Keys the current weight curve at pTime seconds with pValue (percent: 100 applies the target
 * fully); a key at exactly the same time takes the new value. Does nothing for a null
 * pAnimContext or without a weight curve, and refuses a NaN or infinite pTime or pValue and a
 * pTime more than 1e8 seconds from 0. */
VKFBX_API void VkFbxAnimAddBlendShapeKeyframe(VkFbxAnimContext* pAnimContext, float pTime,
                                              float pValue);
typedef void (*PFN_VkFbxAnimAddBlendShapeKeyframe)(VkFbxAnimContext*, float, float);

/* ---------------------------------------------------------------------------------------
 * Rotation utilities. Context-free conversions between unit quaternions (x, y, z, w with
 * w the scalar part) and XYZ Euler angles in degrees, with the conventions every frame and
 * animation call uses. Each out-pointer is written only when it is not null. An input that
 * is NaN or infinite has no rotation: every output written is NaN.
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
