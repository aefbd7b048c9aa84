// A client and cars for the skinned trackside objects' tests: what the objects read is
// set by the test, what they send and select is recorded.
#pragma once

#include <string>
#include <vector>

#include "render/camera/cam_Camera.h"
#include "world/skinned/sko_Client.h"

// Records the last style and pit override the crew set, starting from the kind it was made with,
// no override and the identity matrix.
struct FakeStopWheel : sko_StopWheel {
  explicit FakeStopWheel(int k) : kind(k) {}
  void SetStyle(int k) override { kind = k; }
  void SetPitOverride(int on, const Matrix44& m) override {
    override = on;
    matrix = m;
  }
  int kind;
  int override = 0;
  Matrix44 matrix = Matrix44::kIdentity;
};

// Each reading the crew makes comes from a public field the test sets, and each change it makes
// lands in a field or counter the test checks.
struct FakeCar : sko_Car {
  int SkoCarId() const override { return id; }
  const Matrix44& SkoBodyMatrix() const override { return body; }
  void SkoSetBodyMatrix(const Matrix44& m) override {
    body = m;
    // Counts every body placement, so a test can tell whether the crew moved the body at all.
    ++bodyPlaced;
  }
  int SkoBrightness() const override { return 128; }
  float SkoSecondPass(int) const override { return 0.0f; }
  float SkoCameraDistance() const override { return distance; }
  int SkoShown() const override { return shown; }
  int SkoGhost() const override { return 0; }
  int SkoPlayerIndex() const override { return player; }
  Vec4 SkoVelocity() const override { return velocity; }
  Vec4& SkoPreviousVelocity() override { return previousVelocity; }
  float SkoSteering() const override { return steering; }
  float SkoLateral() const override { return lateral; }
  float& SkoSway(int which) override { return sway[which]; }
  int SkoWheelOnCar(int w) const override { return wheelOn[w]; }
  // Wet tyres shift each wheel's kind up by 4, so wheel 2 reads 6 when wet and 2 when dry.
  int SkoWheelKind(int w) const override { return w + (wet ? 4 : 0); }
  int SkoWheelStyle(int) const override { return 1; }
  int SkoPartOnCar(int p) const override { return partOn[p]; }
  Vec4 SkoPartAnchor(int) const override { return Vec4{0.0f, 0.1f, 2.0f, 1.0f}; }
  void SkoSetPartMatrix(int p, const Matrix44&) override { ++partPlaced[p]; }
  // Adds and removals move one counter, which is back at 0 when they balance.
  void SkoAddToGroup(LodMeshInstance*) override { ++groupSize; }
  void SkoRemoveFromGroup(LodMeshInstance*) override { --groupSize; }
  float SkoFuel() const override { return fuel; }
  // Fuel added lands in the same field SkoFuel reads, and the pit tests copy that field into the
  // board each frame.
  void SkoAddFuel(float amount) override { fuel += amount; }
  void SkoSendFuelSetting() override { ++fuelSettings; }
  int SkoSteeringOffsetIndex() const override { return offsetIndex; }
  int SkoSoundNumber() const override { return 3; }
  int SkoTeamNumber() const override { return team; }
  const char* SkoTeamModel() const override { return "cars\\arcadia\\arcadia"; }
  float SkoCockpitShift() const override { return 0.0f; }
  int SkoDriverId() const override { return driverId; }
  int SkoInPitBox() const override { return inPitBox; }
  void SkoSetInPitBox(int on) override { inPitBox = on; }
  int SkoWetTyres() const override { return wet; }
  void SkoSetWetTyres(int w) override { wet = w; }
  int SkoDryCompound() const override { return 1; }

  // FakeClient::SkoCar finds a car by this id, which is 4 unless the test changes it.
  int id = 4;
  Matrix44 body = Matrix44::kIdentity;
  int bodyPlaced = 0;
  float distance = 10.0f;
  int shown = 1;
  int player = -1;
  Vec4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 previousVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  float steering = 0.0f;
  float lateral = 0.0f;
  float sway[3] = {};
  // All four wheels start on the car, and a test zeroes one to take it off.
  int wheelOn[4] = {1, 1, 1, 1};
  // Two entries, indexed in the tests by sko_Car::kFrontFin and sko_Car::kNose, where 1 means the
  // part is on.
  int partOn[2] = {1, 1};
  int partPlaced[2] = {};
  int groupSize = 0;
  float fuel = 20.0f;
  int fuelSettings = 0;
  int offsetIndex = 0;
  // The crew's pit box is expected to equal this team number.
  int team = 3;
  int driverId = 5;
  int inPitBox = 0;
  int wet = 0;
};

// A camera that draws nothing.
struct FakeCamera : cam_Camera {
  // Every drawing hook does nothing, and phase stays -1 and car null until the client's pit-camera
  // calls set them.
  explicit FakeCamera(const char* name) : cam_Camera(name) {}
  void SetUpViewport() override {}
  void Activate() override {}
  void Render() override {}
  void Deactivate() override {}
  int phase = -1;
  sko_Car* car = nullptr;
};

struct FakeClient : sko_Client {
  struct Curve {
    std::string name;
    std::vector<Vec4> points;
  };

  const char* SkoTrackName() const override { return track.c_str(); }
  int SkoHasRaceDescription() const override { return hasDescription; }
  int SkoGameType() const override { return gameType; }
  int SkoSessionKind() const override { return sessionKind; }
  int SkoSpareWord() const override { return spareWord; }
  int SkoInvertedPits() const override { return invertedPits; }
  int SkoPaused() const override { return paused; }
  int SkoChequered() const override { return chequered; }
  // Linear search by id. It returns null when no car has the id, as when a test binds to an
  // unknown one.
  sko_Car* SkoCar(int entity) override {
    for (FakeCar* c : cars)
      if (c->id == entity) return c;
    return nullptr;
  }
  int SkoCurveCount() const override { return static_cast<int>(curves.size()); }
  const char* SkoCurveName(int c) const override { return curves[static_cast<std::size_t>(c)].name.c_str(); }
  int SkoCurvePointCount(int c) const override { return static_cast<int>(curves[static_cast<std::size_t>(c)].points.size()); }
  Vec4 SkoCurvePoint(int c, int p) const override {
    return curves[static_cast<std::size_t>(c)].points[static_cast<std::size_t>(p)];
  }
  // Returns the index of the first curve with that name, or -1.
  int SkoFindCurve(const char* name) const override {
    for (std::size_t i = 0; i < curves.size(); ++i)
      if (curves[i].name == name) return static_cast<int>(i);
    return -1;
  }
  hud_PitBoard* SkoPitBoard() override { return board; }
  void SkoCreatePitBoard() override { ++boardsMade; }
  void SkoPitBoardBegin(int kind, sko_Car*) override { boardKinds.push_back(kind); }
  // Each command is kept as its own vector of words, in the order sent.
  void SkoSendObjectCommand(const int* words, int count) override {
    messages.emplace_back(words, words + count);
  }
  cam_Camera* SkoCreatePitCamera(sko_Car*) override { return new FakeCamera("pit"); }
  // The casts here and below rely on every pit camera having come from SkoCreatePitCamera, which
  // only makes FakeCameras.
  void SkoSetPitCameraCar(cam_Camera* camera, sko_Car* car) override { static_cast<FakeCamera*>(camera)->car = car; }
  void SkoSetPitCameraPhase(cam_Camera* camera, int phase) override {
    static_cast<FakeCamera*>(camera)->phase = phase;
  }
  // Counts each request and always reports success with 1.
  int SkoSelectRailCamera(sko_Car*) override {
    ++railSelections;
    return 1;
  }
  // The second argument is ignored, and the wheel keeps only its kind.
  sko_StopWheel* SkoCreateStopWheel(int kind, int) override { return new FakeStopWheel(kind); }

  std::string track = "fake";
  int hasDescription = 1;
  int gameType = 0;
  // Session 7 lets inverted pits mirror the crew, while the mirror test shows 9 and 10 do not.
  int sessionKind = 7;
  int spareWord = 1;
  int invertedPits = 0;
  int paused = 0;
  int chequered = 0;
  std::vector<FakeCar*> cars;
  std::vector<Curve> curves;
  // This is null unless the test hands in a board, and Frame in the pit tests checks for it.
  hud_PitBoard* board = nullptr;
  int boardsMade = 0;
  std::vector<int> boardKinds;
  std::vector<std::vector<int>> messages;
  int railSelections = 0;
};
