/*
 * Works the director camera frame by frame. Render calls Advance, which steps the shared seed,
 * reads the target's camera number from the client, cuts through SetPosition and then
 * SwitchCamera, moves the eye and aim in UpdateShot and builds the view matrix, adding
 * ApplyWobble. It then draws and calls EndFrame, which clears the switch request and lets
 * ScanNearbyCars look at one listed car. SetPosition must run before SwitchCamera: it sets the
 * ride direction that SwitchCamera scales into the ride offset. The positions hold the script's
 * shots per camera number; m_Kinds hold how tracking shots frame a car.
 */
#include "tv/camera/cam_RaceDirector.h"
#include "core/maths/math_Float.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/maths/Euler.h"
#include "core/maths/Quaternion.h"
#include "core/maths/crt_Random.h"
#include "core/system/FatalErrorScreen.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_ViewedCar.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "server/physics/crv_Curve.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_GridPositions.h"
#include "soundclient/snd_Interface.h"
#include "sonra/snd_Protocol.h"
#include "tv/camera/cam_RaceClient.h"
#include "world/weather/wx_Weather.h"

namespace {

// The shared seed of the director cameras.
int s_DirectorSeed = 0;

}  // namespace

// Starts at 0, so Render draws the whole scene until this is set.
int g_FlcOverlayActive = 0;

namespace {

constexpr float kPi = 3.14159265358979f;

// Sub returns a direction (w 0); Add and Scaled keep a's w, so a point plus a direction stays a
// point.
Vec4 Sub(const Vec4& a, const Vec4& b) { return Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 Add(const Vec4& a, const Vec4& b) { return Vec4{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
Vec4 Scaled(const Vec4& a, float s) { return Vec4{a.x * s, a.y * s, a.z * s, a.w}; }
float Dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length3(const Vec4& a) { return std::sqrt(Dot3(a, a)); }

// The car's place is the translation row of its view matrix.
Vec4 PlaceOf(const hud_ViewedCar* car) {
  const Matrix44& m = car->ViewMatrix();
  return Vec4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

float DistanceSquared(const Vec4& a, const Vec4& b) {
  const Vec4 d = Sub(a, b);
  return Dot3(d, d);
}

// ScanNearbyCars counts a car as moving when this exceeds 1.
float SpeedSquared(const hud_ViewedCar* car) {
  const Vec4 v = car->ViewVelocity();
  return Dot3(v, v);
}

// snprintf cuts a name longer than 19 characters and always ends it with a terminator.
void SetKind(cam_ShotKind& k, const char* name, float size, float damping, float stiffness, float lead, float rate,
             int twoCar) {
  std::snprintf(k.name, sizeof k.name, "%s", name);
  k.framingSize = size;
  k.aimDamping = damping;
  k.aimStiffness = stiffness;
  k.lead = lead;
  k.fovRate = rate;
  k.twoCar = twoCar;
}

}  // namespace

// The seed is one file-level word, so every director instance reads and steps the same value.
int cam_RaceDirector::Seed() { return s_DirectorSeed; }
void cam_RaceDirector::SetSeed(int seed) { s_DirectorSeed = seed; }

// ReadScript runs before kinds 5 to 10 are set; it does not read m_Kinds.
cam_RaceDirector::cam_RaceDirector(const trk_GridPositions* positions, cam_RaceClient* client)
    : cam_RaceCamera("vantra_director"), m_pPositionsSource(positions), m_pClient(client) {
  // Every kind starts with these defaults; only kinds 5 to 10 are overwritten below, so kinds 0 to
  // 4 keep them, named "...".
  for (cam_ShotKind& k : m_Kinds) SetKind(k, "...", 8.0f, 0.95f, 0.01f, 4.0f, 0.04f, 1);
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.3f, 4500.0f, 0.5f);
  cam_Manager::Get()->Add(this);
  ReadScript();
  // Kind 5 has framing size 0, so UpdateShot gives it the widest view. It is also the kind used
  // when a shot names a kind outside 0 to 10.
  SetKind(m_Kinds[5], "Long", 0.0f, 0.985f, 0.0025f, 8.0f, 0.04f, 1);
  SetKind(m_Kinds[6], "Wide", 8.0f, 0.95f, 0.01f, 4.0f, 0.04f, 1);
  SetKind(m_Kinds[7], "Norm", 3.0f, 0.95f, 0.01f, 3.0f, 0.04f, 1);
  // Tight: damping 0.05 and stiffness 0.9 make the aim follow its goal almost at once.
  SetKind(m_Kinds[8], "Tight", 0.6f, 0.05f, 0.9f, 0.6f, 0.04f, 1);
  SetKind(m_Kinds[9], "DisasterCamFast", 6.0f, 0.95f, 0.01f, 4.0f, 0.05f, 1);
  // The only kind with twoCar 0: ScanNearbyCars drops the second car for its shots.
  SetKind(m_Kinds[10], "DisasterCamSlow", 4.0f, 0.95f, 0.01f, 4.0f, 0.005f, 0);
}

// Removes itself only when cam_Manager::Made gives a manager, then destroys the view it created.
cam_RaceDirector::~cam_RaceDirector() {
  if (cam_Manager* manager = cam_Manager::Made()) manager->Remove(this);
  gfx_View_Destroy(&m_pView);
}

// Clears the positions first, so without a script track no number is valid and Advance never cuts.
// For track "abc" the path is "tracks\cameras\camabc.txt"; a file that cannot be opened is fatal.
void cam_RaceDirector::ReadScript() {
  m_Position = -1;
  m_Positions.clear();
  const char* track = m_pClient != nullptr ? m_pClient->CameraScriptTrack() : nullptr;
  if (track == nullptr) return;
  char path[256];
  std::snprintf(path, sizeof path, "tracks\\cameras\\cam%s.txt", track);
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (stream == nullptr) FatalErrorScreen("Couldn't open '%s'\n", path);
  io_LineReader reader(stream);
  const int points = m_pPositionsSource != nullptr ? m_pPositionsSource->Count() : 0;
  cam_ReadCameraScript(reader, m_Positions, points, path);
  AnchorPositions();
}

void cam_RaceDirector::AnchorPositions() {
  cam_AnchorPositions(m_Positions, m_pClient != nullptr ? m_pClient->CameraEventList() : nullptr);
}

// Example: 12 script positions and 10 track points leave numbers 10 and 11 invalid, as well as any
// negative number.
bool cam_RaceDirector::IsValidPosition(int n) const {
  return n >= 0 && n < static_cast<int>(m_Positions.size()) && m_pPositionsSource != nullptr &&
         n < m_pPositionsSource->Count();
}

// A negative m_Shot (-2 at start, -3 after SetTarget or ForgetCar) means no shot, and Advance then
// calls SwitchCamera.
const cam_DirectorShot* cam_RaceDirector::CurrentShot() const {
  if (!IsValidPosition(m_Position)) return nullptr;
  const std::vector<cam_DirectorShot>& shots = m_Positions[static_cast<std::size_t>(m_Position)].shots;
  if (m_Shot < 0 || m_Shot >= static_cast<int>(shots.size())) return nullptr;
  return &shots[static_cast<std::size_t>(m_Shot)];
}

// The curve is the event list's owner when there is one, else the client's racing line; the
// script's start for the position is the parameter along it.
Vec4 cam_RaceDirector::PositionPoint(int index) const {
  const trk_EventList* events = m_pClient != nullptr ? m_pClient->CameraEventList() : nullptr;
  const crv_Curve* line = events != nullptr ? static_cast<const crv_Curve*>(events->Owner()) : nullptr;
  if (line == nullptr && m_pClient != nullptr) line = m_pClient->CameraRacingLine();
  const int start = index >= 0 && index < static_cast<int>(m_Positions.size())
                        ? m_Positions[static_cast<std::size_t>(index)].start
                        : -1;
  // mend: a position with no "cam +<n>" event (start -1) was anchored at parameter -1
  // of the racing line; it now takes the car's place, where the cut happened.
  if (start >= 0 && line != nullptr && line->PointCount() > 0) {
    Vec4 p = line->Interpolate(static_cast<float>(start));
    p.w = 1.0f;
    return p;
  }
  // Fallbacks in order: the target's place, the track's camera point, then the origin.
  if (m_pTarget != nullptr) return PlaceOf(m_pTarget);
  if (m_pPositionsSource != nullptr && index >= 0 && index < m_pPositionsSource->Count()) {
    const trk_Position& c = m_pPositionsSource->At(index);
    return Vec4{c.x, c.y, c.z, 1.0f};
  }
  return Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

// Sets the switch request so the next valid frame picks a new shot. It also clears the scan
// pointers, so scanning restarts from the first listed car.
void cam_RaceDirector::SetUpViewport() {
  m_pView->SetViewport(0, 0, 512, 512);
  m_SwitchRequest = 1;
  m_WobbleAmplitude = 0.0f;
  m_pScannedCar = nullptr;
  m_pNearestMover = nullptr;
}

// Does nothing while the clock is paused and the race is ready, so the shot and aim spring are
// kept.
void cam_RaceDirector::Activate() {
  if (m_pClient != nullptr && m_pClient->CameraClockPaused() && m_pClient->CameraRaceReady()) return;
  SetUpViewport();
  m_AimVelocity = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

// Turns rain and sun back on, which SetPosition turns off for a position whose open flag is 0.
void cam_RaceDirector::Deactivate() {
  wx_Weather* weather = wx_Weather::Get();
  weather->SetRainEnabled(1);
  weather->SetSunShown(1);
}

// With m_Position -1 and m_Shot -3, the next Advance cuts to the car's camera number and picks a
// shot.
int cam_RaceDirector::SetTarget(int player, hud_ViewedCar* car) {
  if (car != nullptr && car->ViewGhost() && !car->ViewShown()) return 0;
  hud_DebugPrintf(2, "Camera target set to '%s'", m_pClient != nullptr ? m_pClient->CameraDriverName(car) : "");
  m_SwitchRequest = 1;
  m_Shot = -3;
  m_pTarget = car;
  m_Position = -1;
  m_pSecondCar = nullptr;
  m_AimVelocity = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  return 1;
}

// Clears every pointer to the car. Losing the target also clears the position and shot, so the
// next Advance takes the controlled car and cuts afresh.
void cam_RaceDirector::ForgetCar(const hud_ViewedCar* car) {
  if (car == nullptr) return;
  if (m_pTarget == car) {
    m_pTarget = nullptr;
    m_Position = -1;
    m_Shot = -3;
  }
  if (m_pSecondCar == car) m_pSecondCar = nullptr;
  if (m_pScannedCar == car) m_pScannedCar = nullptr;
  if (m_pNearestMover == car) m_pNearestMover = nullptr;
}

// m_Position changes before PostRender so the listener check sees the new number. The listener
// itself comes from the view's matrix of the last frame.
void cam_RaceDirector::SetPosition(int n) {
  if (n == m_Position) return;
  m_SwitchRequest = 1;
  m_Position = n;
  PostRender();
  // mend: the position's racing-line point and camera point were read for any number a
  // camera event named, also past the script's positions and the track's points; only a
  // position that is both is used now, and another keeps the last picture.
  wx_Weather* weather = wx_Weather::Get();
  if (IsValidPosition(n)) {
    m_PositionPoint = PositionPoint(n);
    m_Height = 0.0f;
    const trk_Position& c = m_pPositionsSource->At(n);
    // The ride direction points from the racing-line point to the camera point. Example: a
    // difference of (0,0,5) gives (0,0,1). Zero length gives straight up.
    Vec4 ride = Sub(Vec4{c.x, c.y, c.z, 1.0f}, m_PositionPoint);
    const float length = Length3(ride);
    m_RideDirection = length > 0.0f ? Scaled(ride, 1.0f / length) : Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    // The open flag drives both rain and sun: 0 turns off both.
    const int open = m_Positions[static_cast<std::size_t>(n)].open;
    weather->SetRainEnabled(open);
    weather->SetSunShown(open);
    // Resetting the reported number lets a later unknown number be reported again.
    m_ReportedNumber = -1;
  } else {
    weather->SetRainEnabled(1);
    // Each unknown number is reported once while it repeats; -1, the number with no camera, is
    // never reported.
    if (n >= 0 && n != m_ReportedNumber) {
      hud_DebugPrintf(2, "cam_RaceDirector: no camera %d (%d positions, %d points); the picture stays", n,
                      static_cast<int>(m_Positions.size()),
                      m_pPositionsSource != nullptr ? m_pPositionsSource->Count() : 0);
      m_ReportedNumber = n;
    }
  }
}

// Resets the field of view, wobble and aim spring, so a cut starts from the widest view with no
// motion carried over.
void cam_RaceDirector::SwitchCamera() {
  m_Fov = kDirectorWidestFov;
  m_WobbleAmplitude = 0.0f;
  m_AimVelocity = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  m_AimOffset = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // Advance calls this only after IsValidPosition, so this check fails only on a direct call.
  if (m_Position < 0 || m_Position >= static_cast<int>(m_Positions.size()))
    FatalErrorScreen("cam_RaceDirector::SwitchCamera() : no cameras defined");
  const cam_DirectorPosition& position = m_Positions[static_cast<std::size_t>(m_Position)];
  if (position.shots.empty()) FatalErrorScreen("cam_RaceDirector::SwitchCamera() : no cameras defined for com pos");
  // Example: 3 shots and rand 17 give shot 2. The draw comes from the generator Advance reseeded
  // this frame.
  m_Shot = crt::rand() % static_cast<int>(position.shots.size());
  // On the grid every position shows its first shot.
  if (m_pClient != nullptr && m_pClient->CameraStartTime() <= 0.0f) m_Shot = 0;
  const cam_DirectorShot& shot = position.shots[static_cast<std::size_t>(m_Shot)];
  m_pView->SetFar(shot.farClip);
  // The ride offset is the ride direction scaled by the shot's ride distance; shots of type 2 or
  // more put the eye at the car plus this offset.
  m_RideOffset = Scaled(m_RideDirection, shot.rideDistance);
}

// For shots marked widen and closer than 50 units, the result blends toward the widest view. u =
// distance - 10, not below 0: at 10 the view is widest, at 30 it is halfway, and at 50 the factor
// is 0, so it meets the unchanged fov.
float cam_RaceDirector::WidenNear(float fov, float distance) const {
  const cam_DirectorShot* shot = CurrentShot();
  if (shot == nullptr || !shot->widen || distance >= 50.0f) return fov;
  const float u = std::max(distance - 10.0f, 0.0f);
  return fov + (kDirectorWidestFov - fov) * (1.0f - u * 0.025f);
}

// The eye sits 2 units above the track's camera point and looks 0.5 above the car. dg is the
// horizontal distance, used for the height ramp; d is the full distance.
void cam_RaceDirector::UpdateShot(int justSwitched) {
  const cam_DirectorShot* shotPointer = CurrentShot();
  if (shotPointer == nullptr || m_pTarget == nullptr) return;
  const cam_DirectorShot& shot = *shotPointer;
  const Vec4 c = PlaceOf(m_pTarget);
  m_LookPoint = c;
  const trk_Position& point = m_pPositionsSource->At(m_Position);
  m_Eye = Vec4{point.x, point.y + 2.0f, point.z, 1.0f};
  Vec4 l{c.x, c.y + 0.5f, c.z, 1.0f};
  Vec4 g = Sub(c, m_Eye);
  g.y = 0.0f;
  const float dg = Length3(g);
  const float d = Length3(Sub(c, m_Eye));

  if (shot.height > 0.1f) {
    // mend: the ramp distances had no value, and the ease divided by their difference;
    // every shot now has two distinct ones (and equal ones give the far side's ease).
    const float span = shot.rampNear - shot.rampFar;
    // t runs from 0 at rampFar to 1 at rampNear. Example: rampFar 60, rampNear 20 and dg 40 give t
    // 0.5. The cosine ease then gives e 0.5, half the shot's height.
    const float t = span != 0.0f ? std::clamp((dg - shot.rampFar) / span, 0.0f, 1.0f) : 0.0f;
    float e = (1.0f - Float_Cos(kPi * t)) * 0.5f;
    if (shot.invert) e = 1.0f - e;
    const float wanted = e * shot.height;
    // On a cut the height jumps to its wanted value. Otherwise flag bit 1 lets it rise and bit 2
    // lets it sink, each by 10% of the gap per frame, with the aim offset shifted down by the same
    // step.
    if (justSwitched) {
      m_Height = wanted;
    } else {
      if (m_Height < wanted && (shot.flags & 1)) {
        const float step = (wanted - m_Height) * 0.1f;
        m_AimOffset.y -= step;
        m_Height += step;
      }
      if (wanted < m_Height && (shot.flags & 2)) {
        const float step = (wanted - m_Height) * 0.1f;
        m_AimOffset.y -= step;
        m_Height += step;
      }
    }
    m_Eye.y += m_Height;
  }
  // Framing distance is held to 10 to 250, so the field-of-view formula never divides by less than
  // 10.
  const float dc = std::clamp(d, 10.0f, 250.0f);

  switch (shot.type) {
    case 0: {
      const cam_ShotKind& kind = m_Kinds[shot.kind >= 0 && shot.kind < kShotKinds ? shot.kind : 5];
      // On a cut, a second car more than 20 units (400 squared) from the target is dropped.
      if (justSwitched && m_pSecondCar != nullptr && DistanceSquared(PlaceOf(m_pSecondCar), c) > 400.0f)
        m_pSecondCar = nullptr;
      float separation = 0.0f;
      if (m_pSecondCar != nullptr) {
        const Vec4 second = PlaceOf(m_pSecondCar);
        const Matrix44& camera = m_pView->GetMatrix();
        const Vec4 side{camera.m[0][0], camera.m[0][1], camera.m[0][2], 0.0f};
        // Separation is the cars' spread along the camera's side row, less 1 and not below 0. The
        // look point becomes their midpoint, raised by 0.25.
        separation = std::max(std::fabs(Dot3(Sub(c, second), side)) - 1.0f, 0.0f);
        l = Vec4{(c.x + second.x) * 0.5f, (c.y + 0.5f + second.y) * 0.5f + 0.25f, (c.z + second.z) * 0.5f, 1.0f};
      }
      if (kind.framingSize == 0.0f) {
        m_pView->SetFov(kDirectorWidestFov);
      } else {
        // Example: framing size 3 at distance 30 gives atan(0.1), about 0.0997 rad. Each frame
        // m_Fov then moves fovRate of the gap: 4% of a 0.1 gap is 0.004.
        const float wanted = WidenNear(Float_Atan(std::max(kind.framingSize, separation) / dc), dc);
        if (justSwitched) m_Fov = wanted;
        m_Fov += (wanted - m_Fov) * kind.fovRate;
        m_Fov = std::min(m_Fov, kDirectorWidestFov);
        m_pView->SetFov(m_Fov);
      }
      const Vec4 d0 = Sub(l, m_Eye);
      // On a cut the aim offset is d0 - c, so LookPoint + AimOffset, the direction Advance uses,
      // equals d0 exactly.
      if (justSwitched) {
        m_Aim = d0;
        m_AimOffset = Sub(d0, c);
      }
      const Matrix44& body = m_pTarget->ViewMatrix();
      const Vec4 forward{body.m[2][0], body.m[2][1], body.m[2][2], 0.0f};
      // The lead runs ahead along the car's forward row. Example: speed 30 and kind lead 4 give
      // 30*4/60 + 0.5 = 2.5 units.
      const float lead = Length3(m_pTarget->ViewVelocity()) * kind.lead / 60.0f + 0.5f;
      const Vec4 goal = Add(d0, Scaled(forward, lead));
      // Damped spring: velocity = velocity*damping + (goal - aim)*stiffness, then the aim moves by
      // the velocity.
      m_AimVelocity = Add(Scaled(m_AimVelocity, kind.aimDamping), Scaled(Sub(goal, m_Aim), kind.aimStiffness));
      m_Aim = Add(m_Aim, m_AimVelocity);
      // The offset eases 10% a frame toward aim - c, so c + offset, the direction Advance uses,
      // closes on the spring's aim.
      m_AimOffset = Add(Scaled(m_AimOffset, 0.9f), Scaled(Sub(m_Aim, c), 0.1f));
      m_AimOffset.w = 0.0f;
      break;
    }
    // Fixed shot: Advance looks from the eye to the position point with the shot's own field of
    // view.
    case 1:
      m_AimOffset = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
      m_LookPoint = m_PositionPoint;
      m_pView->SetFov(shot.fov);
      break;
    default:
      // Ride shot: the eye is replaced, dropping the height above, and the direction car - eye is
      // minus the ride offset, so it stays fixed.
      m_Eye = Vec4{c.x + m_RideOffset.x, c.y + m_RideOffset.y, c.z + m_RideOffset.z, 1.0f};
      m_pView->SetFov(kDirectorWidestFov);
      break;
  }
}

// Two cosines of the server clock in milliseconds, with periods 295 and 407 ms. These share no
// factor, so the pair repeats only every 120065 ms. Example: at ms 1180, 1180 % 295 is 0, so a1
// equals the full amplitude.
void cam_RaceDirector::ApplyWobble(Matrix44& matrix) const {
  const float a = m_WobbleAmplitude;
  if (a == 0.0f) return;
  const float clock = m_pClient != nullptr ? m_pClient->CameraServerClock() : 0.0f;
  const int ms = static_cast<int>(clock * 1000.0f);
  const float a1 = a * Float_Cos(2.0f * kPi * static_cast<float>(ms % 295) / 295.0f);
  const float a2 = a * Float_Cos(2.0f * kPi * static_cast<float>(ms % 407) / 407.0f);
  Matrix44 turn;
  Matrix44::FromEuler(turn, Euler{0, 0.0f, a1, 0.0f});
  Matrix44::PreMultiply(matrix, turn);
  Matrix44::FromEuler(turn, Euler{0, 0.0f, 0.0f, a2});
  Matrix44::PreMultiply(matrix, turn);
}

const Matrix44& cam_RaceDirector::ViewMatrix() const { return m_pView->GetMatrix(); }

float cam_RaceDirector::ViewFov() const { return m_pView->GetFov(); }

// Each frame replaces the shared seed with the next draw, so the shots picked depend on how many
// Advance calls any director has made.
void cam_RaceDirector::Advance() {
  crt::srand(static_cast<std::uint32_t>(s_DirectorSeed));
  s_DirectorSeed = crt::rand();
  if (m_pClient != nullptr) m_pClient->SetTelevisedCar(m_pTarget);
  const trk_EventList* events = m_pClient != nullptr ? m_pClient->CameraEventList() : nullptr;
  if (m_pTarget != nullptr && events != nullptr) {
    const int n = m_pClient->CameraCarNumber(m_pTarget);
    // A changed camera number cuts through SetPosition, which sets the switch request that
    // SwitchCamera below then serves.
    if (n != m_Position) SetPosition(n);
    if (IsValidPosition(m_Position)) {
      int justSwitched = 0;
      if (m_SwitchRequest || m_Shot < 0) {
        justSwitched = 1;
        SwitchCamera();
      }
      // While paused the shot is not updated, but the matrix is still rebuilt from the kept eye
      // and aim.
      if (!m_pClient->CameraClockPaused()) UpdateShot(justSwitched);
      const cam_DirectorShot* shot = CurrentShot();
      // Tracking shots look along LookPoint + AimOffset; other shots look from the eye to the look
      // point.
      const Vec4 direction = shot != nullptr && shot->type == 0 ? Add(m_LookPoint, m_AimOffset) : Sub(m_LookPoint, m_Eye);
      // A direction of no length has no rotation: the picture keeps the last one.
      if (Dot3(direction, direction) > 0.0f) {
        Matrix44 matrix;
        Matrix44::FromForwardUpV(matrix, Vec4{direction.x, direction.y, direction.z, 0.0f},
                                 Vec4{0.0f, 1.0f, 0.0f, 0.0f});
        matrix.m[3][0] = m_Eye.x;
        matrix.m[3][1] = m_Eye.y;
        matrix.m[3][2] = m_Eye.z;
        matrix.m[3][3] = 1.0f;
        ApplyWobble(matrix);
        m_pView->SetMatrix(matrix);
      }
    }
  } else if (m_pClient != nullptr) {
    // With no target, or no event list, player 0's controlled car becomes the target. Without an
    // event list this retargets every frame, resetting the shot each time.
    if (hud_ViewedCar* car = m_pClient->CameraControlledCar(0)) SetTarget(0, car);
  }
}

void cam_RaceDirector::Render() {
  Advance();
  m_pView->UpdateFrustum();
  gfx_RenderQueue::SetView(m_pView);
  Renderer_ClearView(m_pView);
  gfx_RenderQueue::SelectViewport(0);
  // While the overlay is up only layers from LAYER_OVERLAYBACK to LAYER_DEBUG are drawn; otherwise
  // the whole scene is.
  if (g_FlcOverlayActive)
    scn_Scene::Get()->DrawLayers(m_pView, LAYER_OVERLAYBACK, LAYER_DEBUG);
  else
    scn_Scene::Get()->Draw(m_pView);
  EndFrame();
}

// Clears the switch request whether or not Advance served it, so a request made when no valid
// position existed is dropped.
void cam_RaceDirector::EndFrame() {
  m_SwitchRequest = 0;
  ScanNearbyCars();
}

// Looks at one car a frame, round the client's list; the first call only fetches the first car.
void cam_RaceDirector::ScanNearbyCars() {
  if (m_Position < 0 || m_Shot < 0 || m_pClient == nullptr) return;
  if (m_pScannedCar == nullptr) {
    m_pScannedCar = m_pClient->CameraNextListedCar(nullptr);
    return;
  }
  if (m_pNearestMover == nullptr) m_pNearestMover = m_pScannedCar;
  const cam_DirectorShot* shot = CurrentShot();
  const int kindIndex = shot != nullptr && shot->kind >= 0 && shot->kind < kShotKinds ? shot->kind : 5;
  if (!m_Kinds[kindIndex].twoCar) {
    m_pSecondCar = nullptr;
  } else if (m_pTarget != nullptr && m_pScannedCar != m_pTarget &&
             (m_pSecondCar == nullptr || m_pScannedCar == m_pSecondCar)) {
    const float q = DistanceSquared(PlaceOf(m_pScannedCar), PlaceOf(m_pTarget));
    const Vec4 dv = Sub(m_pScannedCar->ViewVelocity(), m_pTarget->ViewVelocity());
    if (q < 225.0f && Dot3(dv, dv) < 50.0f) m_pSecondCar = m_pScannedCar;
    if (m_pScannedCar == m_pSecondCar && q > 625.0f) m_pSecondCar = nullptr;
  }
  if (DistanceSquared(PlaceOf(m_pScannedCar), m_Eye) < DistanceSquared(PlaceOf(m_pNearestMover), m_Eye) &&
      SpeedSquared(m_pScannedCar) > 1.0f)
    m_pNearestMover = m_pScannedCar;
  // The wobble decays 5% a frame, falling to about half in 14 frames.
  m_WobbleAmplitude *= 0.95f;
  if (SpeedSquared(m_pNearestMover) > 1.0f) {
    const float q = DistanceSquared(PlaceOf(m_pNearestMover), m_Eye);
    if (q < 200.0f) {
      // Applies only within about 14.1 units (200 squared). Example: q 20 gives (200-20)/100 = 1.8
      // times the shot's wobble; any q from 50 gives 1.5.
      const float wanted = (200.0f - std::min(q, 50.0f)) / 100.0f * (shot != nullptr ? shot->wobble : 0.0f);
      m_WobbleAmplitude = std::max(m_WobbleAmplitude, wanted);
    }
  } else {
    // A nearest mover that has stopped gives way to the car being scanned.
    m_pNearestMover = m_pScannedCar;
  }
  m_pScannedCar = m_pClient->CameraNextListedCar(m_pScannedCar);
}

// The listener's place is the view's translation, and it faces the target, or the origin when
// there is none.
void cam_RaceDirector::FillListener(snd_Listener& out) const {
  const Matrix44& camera = m_pView->GetMatrix();
  const float eye[3] = {camera.m[3][0], camera.m[3][1], camera.m[3][2]};
  const Vec4 target = m_pTarget != nullptr ? PlaceOf(m_pTarget) : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Quaternion q;
  Quaternion::LookRotation(q, Vec3{target.x - eye[0], target.y - eye[1], target.z - eye[2]}, kVec3UnitY);
  out = snd_MakeListener(eye, q.w, q.x, q.y, q.z, 0, 0, 1, m_pTarget != nullptr ? m_pTarget->ViewSoundId() : 0);
}

// Updates the sound listener only with a target, a camera number and a non-empty set of track
// points.
void cam_RaceDirector::PostRender() {
  if (m_pTarget == nullptr || m_Position == -1 || m_pPositionsSource == nullptr || m_pPositionsSource->Count() == 0)
    return;
  snd_Listener listener;
  FillListener(listener);
  snd_Interface::Get()->SetListener(listener);
}
