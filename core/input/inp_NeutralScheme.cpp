/*
 * Each update sends the object's record with every value zero.
 */
#include "core/input/inp_NeutralScheme.h"

void inp_NeutralScheme::Update(int objectId) { Send(objectId, 0, 0.0f, 0.0f, 0.0f, 0, 0.0f); }
