#include "tv/camera/cam_RaceCamera.h"

#include <cstdint>
#include <cstring>

#include "core/maths/Quaternion.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "sonra/snd_Protocol.h"

void cam_DrawThroughView(gfx_View* view, int first, int last) {
  view->UpdateFrustum();
  gfx_RenderQueue::SetView(view);
  Renderer_ClearView(view);
  gfx_RenderQueue::SelectViewport(0);
  scn_Scene::Get()->DrawLayers(view, first, last);
}

void cam_FillListener(snd_Listener& out, const float* eye, const Quaternion& q, int kind, int soundId) {
  std::memset(&out, 0, sizeof out);
  out.position.x = static_cast<std::int32_t>(eye[0]);
  out.position.y = static_cast<std::int32_t>(eye[1]);
  out.position.z = static_cast<std::int32_t>(eye[2]);
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  const float r[3][3] = {{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y)},
                         {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x)},
                         {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y)}};
  for (int i = 0; i < 3; ++i) {
    out.rotation[i].x = static_cast<std::int32_t>(r[i][0] * 4096.0f);
    out.rotation[i].y = static_cast<std::int32_t>(r[i][1] * 4096.0f);
    out.rotation[i].z = static_cast<std::int32_t>(r[i][2] * 4096.0f);
  }
  out.viewKind = kind;
  out.followedCar = soundId;
}
