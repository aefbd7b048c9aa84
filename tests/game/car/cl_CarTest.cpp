// The client car: its state record, events, pieces, track events, force-feedback
// values, pit signal, and the wheel renderer's levels.
#include "game/car/cl_Car.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/system/Region.h"
#include "game/car/car_Shadow.h"
#include "game/car/cl_CarPart.h"
#include "game/car/cl_CarWheel.h"
#include "game/car/whl_WheelRenderer.h"
#include "render/mesh/LodMeshInstance.h"
#include "server/physics/sim_Setup.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_HandlerRegistry.h"
#include "tests/game/car/CarMachine.h"
#include "tests/support/SoundRecords.h"

namespace {

// The car's one-shot reports go to the sound interface's event queue.
int Count(int command) {
  int n = 0;
  for (const auto& e : testsupport::SoundQueue()) n += e.command == command ? 1 : 0;
  return n;
}

std::vector<std::vector<std::int32_t>> Contacts() {
  std::vector<std::vector<std::int32_t>> contacts;
  for (const auto& e : testsupport::SoundQueue())
    if (e.command == snd::kReportCarContact) contacts.push_back(e.payload);
  return contacts;
}

TEST(ClientCar, StateRecordItemsReachTheirFields) {
  const host::RunResult r = RunWithCarModels([] {
    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    CarRecordFields f;
    f.position[0] = 5.0f;
    f.rotation[0] = 0.0f;  // column 0: (0, 0, -1): x axis is row 0 = (0, ?, ?)
    f.rotation[2] = -1.0f;
    f.rotation[6] = 1.0f;
    f.rotation[8] = 0.0f;
    f.present = 0x3F;
    f.steering = 0.25f;
    f.engine = 4100.0f;
    f.fuel = 21.5f;
    f.gear = 3;
    f.speed = 33.0f;
    f.throttle = 0.75f;
    f.velocity[2] = 33.0f;
    f.position_ = 4;
    f.linePoint = 812;
    f.attached = 0x6F;
    f.wheel[0][0] = 0.3f;
    f.wheel[1][5] = 77;
    f.wheel[2][9] = 750.0f;
    f.wheel[3][9] = 750.1f;
    snd_Interface::Get()->ResetQueues();
    ApplyRecord(car, f);
    const Matrix44& m = car.BodyMatrix();
    EXPECT_EQ(m.m[3][0], 5.0f);
    EXPECT_EQ(m.m[3][2], 20.0f);
    EXPECT_EQ(m.m[0][0], 0.0f);
    EXPECT_EQ(m.m[2][0], -1.0f) << "rows 0, 1, 2 of column 0 come first";
    EXPECT_EQ(m.m[0][2], 1.0f);
    EXPECT_EQ(car.PresentMask(), 0x3F);
    EXPECT_EQ(car.Steering(), 0.25f);
    EXPECT_EQ(car.Record().engineSpeed, 4100.0f);
    EXPECT_EQ(car.Record().fuel, 21.5f);
    EXPECT_EQ(car.Record().gear, 3);
    EXPECT_EQ(car.Speed(), 33.0f);
    EXPECT_EQ(car.Record().throttle, 0.75f);
    EXPECT_EQ(car.Record().velocity[2], 33.0f);
    EXPECT_EQ(car.RacePosition(), 4);
    EXPECT_EQ(car.TrackLinePoint(), 812);
    EXPECT_EQ(car.AttachedMask(), 0x6F);
    EXPECT_EQ(Count(77), 1) << "a new race position is reported";
    EXPECT_EQ(Count(79), 1) << "a new attached mask is reported";
    EXPECT_EQ(car.WheelAt(0)->m_SpinAngle, 0.3f);
    EXPECT_EQ(car.WheelAt(0)->m_SpinDelta, 0.3f);
    EXPECT_EQ(car.WheelAt(1)->m_LightLevel, 77);
    EXPECT_EQ(car.WheelAt(2)->m_Glow.active, 0) << "750.0 exactly is not hot";
    EXPECT_EQ(car.WheelAt(3)->m_Glow.active, 1);
    EXPECT_EQ(car.WheelAt(1)->m_Shown, 1);
    EXPECT_EQ(car.PartAt(cl_Car::kNose)->Instance().m_Visible, 0) << "present bit 6 clear: the nose is not drawn";
    // The same values again report nothing new; a triangle of -1 leaves the hint.
    car.SetSurfaceHint(17);
    ApplyRecord(car, f);
    EXPECT_EQ(Count(77), 1);
    EXPECT_EQ(Count(79), 1);
    EXPECT_EQ(car.Body()->m_SurfaceHint, 17);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ClientCar, EventsWithParametersAndABodyPartComingOffAndBack) {
  const host::RunResult r = RunWithCarModels([] {
    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    CarRecordFields f;
    // A car contact (impact 3, direction 3), a mesh contact with a direction byte past
    // 8, front damage, a code past 35, a gear change at speed.
    f.events = {5, 3, 3, 0, 9, 1, 12, 4, 21, 40, 3};
    snd_Interface::Get()->ResetQueues();
    ApplyRecord(car, f);
    const auto contacts = Contacts();
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0][1], 3) << "event 5 is contact kind 3";
    EXPECT_EQ(contacts[0][2], 512);
    EXPECT_EQ(contacts[0][3], 3);
    EXPECT_EQ(contacts[1][1], 2) << "event 9 is contact kind 2";
    EXPECT_EQ(contacts[1][2], 512) << "a direction past 8 keeps the previous contact's";
    EXPECT_EQ(contacts[1][4], 4) << "event 9 reports its third parameter byte";
    EXPECT_EQ(car.LastKnockAngle(), 45);
    EXPECT_EQ(car.KnockMarked(), 1);
    EXPECT_EQ(car.DamageFlag(0), 1);
    EXPECT_EQ(car.Damaged(), 1);
    EXPECT_EQ(Count(80), 1);
    EXPECT_NE(car.SoundFlags() & cl_Car::kSoundExhaust, 0);

    // A first contact with a direction past 8 takes direction 0.
    f.events = {8, 1, 9, 2};
    ApplyRecord(car, f);
    EXPECT_EQ(car.LastDirectionCode(), 1024);
    EXPECT_EQ(car.LastKnockAngle(), 225);

    // A count byte larger than the events that follow reads what is there.
    f.events = {35};
    ApplyRecord(car, f);
    EXPECT_EQ(car.Shown(), 0) << "event 35 hides the car";
    EXPECT_EQ(car.BodyShadow()->m_Shown, 0);
    f.events = {34};
    ApplyRecord(car, f);
    EXPECT_EQ(car.Shown(), 1);
    EXPECT_EQ(car.BodyShadow()->m_Shown, 1);

    // The rear wing comes off: no longer placed by the body, its shadow clear; back on,
    // it follows the body again.
    f.events = {};
    f.attached = 0x7F & ~0x20;
    ApplyRecord(car, f);
    cl_CarPart* wing = car.PartAt(cl_Car::kRearWing);
    EXPECT_EQ(wing->Attached(), 0);
    EXPECT_EQ(car.PartShadow(cl_Car::kRearWing)->Alpha(), 0);
    const float before = wing->Instance().m_Matrix.m[3][0];
    f.position[0] += 7.0f;
    ApplyRecord(car, f);
    EXPECT_EQ(wing->Instance().m_Matrix.m[3][0], before) << "a detached part stays where its own records put it";
    f.attached = 0x7F;
    ApplyRecord(car, f);
    EXPECT_EQ(wing->Attached(), 1);
    EXPECT_EQ(car.PartShadow(cl_Car::kRearWing)->Alpha(), 127);
    ApplyRecord(car, f);
    EXPECT_NE(wing->Instance().m_Matrix.m[3][0], before) << "from the next record on";
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ClientCar, WheelsSpinAboutTheirAxleAndSteerAboutTheCarsUpAxis) {
  const host::RunResult r = RunWithCarModels([] {
    sim_SetupEntry* entry = sim_Setup::Get().Entry(0);
    cl_Car car(nullptr, entry, 1, 0);
    // The car turned a quarter round (its z axis along world x); steering 1 and wheel 2
    // spun by 0.5.
    CarRecordFields f;
    // By columns: rows x = (0, 0, -1), y = (0, 1, 0), z = (1, 0, 0).
    const float turned[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    std::copy(std::begin(turned), std::end(turned), std::begin(f.rotation));
    f.steering = 1.0f;
    f.wheel[2][0] = 0.5f;
    ApplyRecord(car, f);
    // Front left: turned by the full gearing (positive steering makes it the outer
    // wheel) about the car's y: its forward axis leans from the car's z toward the
    // car's x.
    const float a = entry->shared->steeringGearing;
    const Matrix44& w0 = car.WheelAt(0)->m_SpinMatrix;
    EXPECT_NEAR(w0.m[2][0], std::cos(a), 0.01f);
    EXPECT_NEAR(w0.m[2][2], -std::sin(a), 0.01f);
    EXPECT_NEAR(w0.m[2][1], 0.0f, 0.01f);
    // Front right, the inner wheel, turns by the Ackermann share.
    const Matrix44& w1 = car.WheelAt(1)->m_SpinMatrix;
    EXPECT_NEAR(w1.m[2][2], -std::sin(a * entry->shared->ackermannRatio), 0.01f);
    // Rear right: not steered, spun about the axle (the car's x): its y axis leans toward
    // the car's z, its x axis stays the car's.
    const Matrix44& w2 = car.WheelAt(2)->m_SpinMatrix;
    EXPECT_NEAR(w2.m[0][2], -1.0f, 0.01f);
    EXPECT_NEAR(w2.m[1][1], std::cos(0.5f), 0.01f);
    EXPECT_NEAR(w2.m[1][0], std::sin(0.5f), 0.01f);
    // The hub is carried by the body: the car's x axis is world -z.
    EXPECT_NEAR(w2.m[3][2], 20.0f - entry->shared->mountPoint[2].x, 0.001f);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ClientCar, ARecordCutShortReadsNothingPastItsEnd) {
  const host::RunResult r = RunWithCarModels([] {
    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    // The placement only: every later item reads as 0, and no event is read from past
    // the record's end although the count byte would allow them.
    net_Message message;
    message.Begin();
    message.WriteType(msg_ObjectState);
    message.WriteInt(1);
    for (float v : {3.0f, 0.0f, 4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}) message.WriteFloat(v);
    message.End();
    message.Begin();
    message.WriteType(msg_ObjectState);
    for (int i = 0; i < 8; ++i) message.WriteInt(35);  // would hide the car if read
    message.End();
    auto* bytes = new std::uint8_t[static_cast<std::size_t>(message.Used())];
    std::memcpy(bytes, message.Area(), static_cast<std::size_t>(message.Used()));
    net_MessageReader reader;
    reader.Take(bytes, message.Used());
    reader.NextRecord();
    reader.ReadType();
    reader.ReadInt();
    car.ReadState(reader);
    EXPECT_EQ(car.BodyMatrix().m[3][0], 3.0f);
    EXPECT_EQ(car.PresentMask(), 0);
    EXPECT_EQ(car.Record().engineSpeed, 0.0f);
    EXPECT_EQ(car.Shown(), 1);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ClientCar, WetTyresAreDrawnAsKindsFourToSeven) {
  const host::RunResult r = RunWithCarModels([] {
    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    car.SetController(0);
    car.SetWetTyres(1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.WheelAt(i)->TyreKind(), 4 + i);
    EXPECT_EQ(car.WheelAt(2)->Axle(), 1) << "kind 6 is a rear wheel";
    car.SetWetTyres(0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(car.WheelAt(i)->TyreKind(), i);
    // A computer car on a dry start takes the high-grip soft copy.
    car.SetController(-1);
    car.SetTyreSet(2);
    EXPECT_EQ(car.WheelAt(3)->TyreKind(), 3);
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ClientCar, SoundStateOfADrawnFrameCarriesTheFlagsOfEveryRecordSinceTheLast) {
  const host::RunResult r = RunWithCarModels([] {
    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    car.SetShown(1);
    CarRecordFields f;
    f.position[0] = -12.75f;
    f.engine = 9000.0f;
    f.gear = 4;
    f.linePoint = 300;
    f.events = {3};  // the exhaust, on the first of two records
    ApplyRecord(car, f);
    f.events = {};
    f.throttle = 0.5f;
    ApplyRecord(car, f);
    snd_Interface* sound = snd_Interface::Get();
    sound->ResetQueues();
    car.UpdateSound();
    car.UpdateSound();
    const auto batch = testsupport::SoundBatch();
    ASSERT_EQ(batch.size(), 2u);
    for (const auto& record : batch) {
      EXPECT_EQ(record.command, snd::kSetCarState);
      ASSERT_EQ(record.payload.size(), sizeof(snd_CarState) / 4);
    }
    snd_CarState first, second;
    std::memcpy(&first, batch[0].payload.data(), sizeof first);
    std::memcpy(&second, batch[1].payload.data(), sizeof second);
    EXPECT_EQ(first.position.x, -12) << "truncated toward zero";
    EXPECT_EQ(first.carNumber, car.SoundId());
    EXPECT_EQ(first.gear, 4);
    EXPECT_EQ(first.engineRpm, 9000);
    EXPECT_EQ(first.throttle, 512);
    EXPECT_EQ(first.lapDistance, 300);
    EXPECT_EQ(first.eventFlags, 0x200u | 0x100u);
    EXPECT_EQ(second.eventFlags, 0x100u) << "event bits are cleared by the send; the throttle bit is the state's";
    sound->ResetQueues();
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The engine speed is sent only while the engine runs, as the car's events tell it; the
// whole numbers saturate rather than wrap (or trap) for values past the int range.
TEST(ClientCar, SoundStateEngineSpeedFollowsTheEngineRunningEvents) {
  const host::RunResult r = RunWithCarModels([] {
    struct Case {
      std::vector<std::vector<int>> records;  // the events of each record, in turn
      int shown;
      int rpm;
    };
    const Case cases[] = {
        {{{}}, 1, 7200},
        {{{}}, 0, 0},            // a car not shown is silent
        {{{17}}, 1, 0},          // stalled
        {{{17}, {18}}, 1, 0},    // cranking is not running
        {{{17}, {19}}, 1, 7200}, // started again
        {{{20}}, 1, 0},          // out of fuel
        {{{24}}, 1, 0},          // engine failure
        {{{23}}, 1, 7200},
    };
    for (const Case& c : cases) {
      cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
      car.SetShown(c.shown);
      CarRecordFields f;
      f.engine = 7200.9f;
      for (const std::vector<int>& events : c.records) {
        f.events = events;
        ApplyRecord(car, f);
      }
      snd_Interface::Get()->ResetQueues();
      car.UpdateSound();
      const auto batch = testsupport::SoundBatch();
      ASSERT_EQ(batch.size(), 1u);
      snd_CarState state;
      std::memcpy(&state, batch[0].payload.data(), sizeof state);
      EXPECT_EQ(state.engineRpm, c.rpm) << "events " << c.records.back().size() << " shown " << c.shown;
      // A restart puts the engine back running.
      car.Reset(0);
      f.events = {};
      ApplyRecord(car, f);
      car.UpdateSound();
      std::memcpy(&state, testsupport::SoundBatch()[1].payload.data(), sizeof state);
      EXPECT_EQ(state.engineRpm, c.shown ? 7200 : 0) << "after a reset";
    }

    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    car.SetShown(1);
    CarRecordFields f;
    f.velocity[0] = 3.0e9f;
    f.velocity[1] = -3.0e9f;
    f.velocity[2] = -0.99f;
    f.throttle = 1.0f;
    ApplyRecord(car, f);
    snd_Interface::Get()->ResetQueues();
    car.UpdateSound();
    snd_CarState state;
    std::memcpy(&state, testsupport::SoundBatch()[0].payload.data(), sizeof state);
    EXPECT_EQ(state.velocity.x, 2147483647);
    EXPECT_EQ(state.velocity.y, -2147483647 - 1);
    EXPECT_EQ(state.velocity.z, 0);
    EXPECT_EQ(state.throttle, 1024);
    snd_Interface::Get()->ResetQueues();
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

// The events fired by the walker, as (node, value).
std::vector<std::pair<int, int>>* s_pFired = nullptr;
void Walk(void*, void*, int id, const char*, int value) { s_pFired->emplace_back(id, value); }

TEST(ClientCar, TrackEventWalkersTakeTheShorterWayAcrossTheWrap) {
  const host::RunResult r = RunWithCarModels([] {
    trk_HandlerRegistry::Get()->Register("walk", Walk);
    trk_EventList list("t", "camevents", nullptr, 0);
    for (int n = 0; n < 10; ++n) list.AddString(n, "walk here");
    struct Case {
      int last, now;
      std::vector<std::pair<int, int>> fired;
      int result;
    };
    const Case cases[] = {
        {9, 1, {{0, 1}, {1, 1}}, 1},                          // forwards across the wrap
        {1, 9, {{0, 0}, {9, 0}}, 9},                          // backwards across it
        {0, 5, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, 5},  // a tie goes forward
        {-1, 4, {}, 4},                                       // no last node yet
        {3, 10, {}, 3},                                       // past the list
        {4, 4, {}, 4},
    };
    for (const Case& c : cases) {
      std::vector<std::pair<int, int>> fired;
      s_pFired = &fired;
      EXPECT_EQ(cl_Car::WalkTrackEvents(list, nullptr, c.last, c.now, 10), c.result) << c.last << "->" << c.now;
      EXPECT_EQ(fired, c.fired) << c.last << "->" << c.now;
    }
    s_pFired = nullptr;

    // The handlers the car registers.
    cl_Car car(nullptr, sim_Setup::Get().Entry(0), 1, 0);
    cl_Car::OnCamEvent(&car, nullptr, 0, "+4", 1);
    EXPECT_EQ(car.TrackCamera(), 4);
    cl_Car::OnCamEvent(&car, nullptr, 0, "-7", 1);
    EXPECT_EQ(car.TrackCamera(), 4) << "'-' counts only backwards";
    cl_Car::OnAidEvent(&car, nullptr, 0, "r12", 1);
    EXPECT_EQ(car.AidHint(), 12);
    EXPECT_EQ(car.AidSide(), 1);
    cl_Car::OnAidEvent(&car, nullptr, 0, "r12", 0);
    EXPECT_EQ(car.AidHint(), -1);
    cl_Car::OnAudioEvent(&car, nullptr, 0, "+ z 3", 1);
    EXPECT_EQ(car.SoundZone(), 1);
    cl_Car::OnAudioEvent(&car, nullptr, 0, "+", 0);
    EXPECT_EQ(car.SoundZone(), 0) << "backwards, '+' leaves (a short text reads no zone)";
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(ClientCar, ForceFeedbackValues) {
  const struct {
    float speed;
    int region;
    int strength;
  } springs[] = {{0.5f, 0, 180}, {0.5f, 2, 200}, {5.0f, 0, 150}, {30.0f, 0, 80}, {80.0f, 0, 120}};
  for (const auto& s : springs) EXPECT_EQ(cl_SpringStrength(s.speed, s.region), s.strength) << s.speed;
  EXPECT_EQ(cl_SlideLevel(0.5f), 24);
  EXPECT_EQ(cl_SlideLevel(-0.5f), 24);
  EXPECT_EQ(400 - cl_SlideLevel(0.5f), 376);
}

TEST(ClientCar, PitSignalColours) {
  const host::RunResult r = RunWithCarModels([] {
    sim_SetupEntry* entry = sim_Setup::Get().Entry(0);
    cl_Car car(nullptr, entry, 1, 0);
    auto rgba = [](int red, int green, int blue) { return static_cast<std::uint32_t>(red | green << 8 | blue << 16 | 63 << 24); };
    entry->pitPlan[0] = 1;
    entry->pitPlan[1] = 30;
    EXPECT_EQ(car.UpdatePitSignal(), rgba(0, 0, 0));
    car.Timing().lapsCompleted = 30;
    EXPECT_EQ(car.UpdatePitSignal(), rgba(0, 255, 255)) << "a planned pit lap";
    car.SetPitRequestStamp(1000);
    EXPECT_EQ(car.UpdatePitSignal(), rgba(0, 255, 0)) << "a request on a planned lap is green at once";
    EXPECT_EQ(car.GreenShown(), 1);
    EXPECT_EQ(car.CueLatch(), 1);
    car.Timing().lapsCompleted = 12;
    EXPECT_EQ(car.UpdatePitSignal(), rgba(255, 255, 0)) << "a request within its window";
    car.SetPitRequestWaiting(1);
    EXPECT_EQ(car.UpdatePitSignal(), rgba(255, 0, 0));
    car.SetPitRequestWaiting(0);
    // The window: 10 s, or 5 s with the front wing off. The race clock stands at 0
    // here, so a request 6 s old was stamped at -6000.
    car.SetPitRequestStamp(-6000);
    EXPECT_EQ(car.UpdatePitSignal(), rgba(255, 255, 0)) << "6 s into the 10 s window";
    CarRecordFields f;
    f.attached = 0x7F & ~cl_Car::kFrontWingBit;
    ApplyRecord(car, f);
    EXPECT_EQ(car.HasNoseDamage(), 1);
    EXPECT_EQ(car.UpdatePitSignal(), rgba(0, 255, 0)) << "past the 5 s window of a damaged nose";
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(WheelRenderer, LevelsFacesAndGlow) {
  const host::RunResult r = RunWithCarModels([] {
    // Seven wheels at one level: three a level; five of level 2: the first raises the
    // running level and is not counted.
    std::vector<whl_Wheel*> wheels;
    for (int i = 0; i < 7; ++i) wheels.push_back(new whl_Wheel(i % 4, 0));
    int level = 0, count = 0;
    whl_WheelRenderer::SpreadLevels(wheels, level, count);
    std::vector<int> levels;
    for (whl_Wheel* w : wheels) levels.push_back(w->m_DetailLevel);
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 0, 1, 1, 1, 2}));
    std::vector<whl_Wheel*> five(wheels.begin(), wheels.begin() + 5);
    for (whl_Wheel* w : five) w->m_DetailLevel = 2;
    level = count = 0;
    whl_WheelRenderer::SpreadLevels(five, level, count);
    levels.clear();
    for (whl_Wheel* w : five) levels.push_back(w->m_DetailLevel);
    EXPECT_EQ(levels, (std::vector<int>{2, 2, 2, 2, 3}));

    EXPECT_EQ(whl_WheelRenderer::RimFace(0.2f), 1);
    EXPECT_EQ(whl_WheelRenderer::RimFace(0.25f), 2);
    EXPECT_EQ(whl_WheelRenderer::RimFace(0.1f), 0);

    // Dirt 160: overlay capped at 128, sheen 127 - 32 - 64.
    whl_Wheel* w = wheels[0];
    w->SetDirtLevel(160.0f);
    w->UpdateLevels();
    EXPECT_EQ(w->m_OverlayAlpha, 128);
    EXPECT_EQ(w->m_SheenAlpha, 31);
    // A glow switched on once fades to alpha 1 in 254 updates and goes out at the next;
    // paused, nothing fades.
    w->SetGlow(1);
    whl_WheelRenderer::Get()->SetPaused(1);
    whl_WheelRenderer::Get()->Update();
    EXPECT_EQ(w->m_Glow.colour >> 24, 255u);
    whl_WheelRenderer::Get()->SetPaused(0);
    for (int i = 0; i < 254; ++i) w->UpdateLevels();
    EXPECT_EQ(w->m_Glow.colour >> 24, 1u);
    EXPECT_EQ(w->m_Glow.active, 1);
    w->UpdateLevels();
    EXPECT_EQ(w->m_Glow.active, 0);
    for (whl_Wheel* x : wheels) delete x;
    EXPECT_TRUE(whl_WheelRenderer::Get()->Wheels().empty());
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
