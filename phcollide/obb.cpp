/*
 * Fills an oriented box from ten consecutive floats of a stream.
 */
#include "phcollide/obb.h"

#include "phbase/math/quaternion.h"
#include "phbase/stream/inputstream.h"

bool Obb::read(InputStream& stream) {
    for (int k = 0; k < 3; ++k) halfExtents[k] = stream.readFloat32();
    Quaternion rotation;
    rotation.w = stream.readFloat32();
    rotation.x = stream.readFloat32();
    rotation.y = stream.readFloat32();
    rotation.z = stream.readFloat32();
    Vector4 centre;
    for (int k = 0; k < 3; ++k) centre[k] = stream.readFloat32();
    transform.setRotation(rotation);
    transform.setTranslation(centre);
    // Checked only once, after the last float, so the box has been overwritten even when this is
    // false.
    return stream.getBuffer()->isGood();
}
