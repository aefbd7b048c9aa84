/*
 * Builds one team record and keeps its drivers' shared pit services. The constructor runs the team
 * script, reads the exhaust file, links the two driver records by name and reads the car data of
 * the model the script named. PlanPitStops writes each driver's pitLaps from the track's strategy
 * table and a random generator. ClaimPitBox and ClaimPitBoxAlt arbitrate the one pit box through
 * the drivers' pitBoxHeld and pitBoxHeldAlt marks, steered by teamOrder and teamOrderAlt, which
 * SetOrders sets.
 */
#include "server/race/info_Team.h"

#include <cstdio>
#include <cstring>

#include "core/console/con_Console.h"
#include "core/files/fs_FileSystem.h"
#include "core/files/io_LineReader.h"
#include "core/files/io_Stream.h"
#include "core/maths/crt_Random.h"
#include "core/text/str_Path.h"
#include "core/text/str_String.h"
#include "server/race/info_Driver.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_Track.h"

info_Team::info_Team(const char* fileName) {
  exhausts.clear();
  Str_BaseName(name, fileName);
  Register();

  char path[112];
  std::snprintf(path, sizeof path, "teams\\%s.txt", name);
  con_Console::Get()->ExecFile(path);

  // The script may set wheelstyle to any value, so it is clamped into 0..10 here.
  if (wheelstyle < 0) wheelstyle = 0;
  if (wheelstyle > 10) wheelstyle = 10;

  LoadExhausts();

  // Get builds the driver list on first use, so every driver record exists before the two names
  // are looked up. A name that matches no listed driver leaves that record null.
  info_DriverList* drivers = info_DriverList::Get();
  driver1Record = drivers->Find(driver1);
  driver2Record = drivers->Find(driver2);

  teamSeasonPoints = teamLastDriverPoints = teamWeekendPoints = 0;
  teamOrder = teamOrderAlt = 1;

  // The zone is removed before LoadCarData, which needs only the model text already copied into
  // the record.
  con_Console::Get()->RemoveZone(name);
  LoadCarData();
}

void info_Team::Register() {
  con_Console* console = con_Console::Get();
  const char* zone = name;
  console->AddString(zone, "name", displayName, sizeof displayName, "???", &changed);
  console->AddString(zone, "uppername", uppername, sizeof uppername, "???", &changed);
  console->AddString(zone, "driver1", driver1, sizeof driver1, "driver1", &changed);
  console->AddString(zone, "driver2", driver2, sizeof driver2, "driver2", &changed);
  console->AddString(zone, "abbrev", abbrev, sizeof abbrev, "?????", &changed);
  console->AddString(zone, "texture1", texture1, sizeof texture1, "", &changed);
  console->AddString(zone, "texture2", texture2, sizeof texture2, "", &changed);
  console->AddString(zone, "model", model, sizeof model, "cars\\default\\default", &changed);
  console->AddInt(zone, "teamno", &teamno, 1, &changed);
  console->AddInt(zone, "wheelstyle", &wheelstyle, 0, &changed);
  console->AddInt(zone, "issafteycar", &issafteycar, 0, &changed);
  console->AddFloat(zone, "cockpitshift", &cockpitshift, &changed, 0.0f);
}

// ---------------------------------------------------------------------------------------
// Side files

void info_Team::LoadExhausts() {
  char path[112];
  std::snprintf(path, sizeof path, "teams\\%sexhaust.ini", name);
  // Clearing first means a missing or refused file leaves no exhausts, and exhaustCount is 0.
  exhausts.clear();
  if (io_Stream* stream = fs_FileSystem::Get().Open(path)) {
    io_LineReader reader(stream);
    ReadExhausts(reader, path, exhausts);
  }
  exhaustCount = static_cast<int>(exhausts.size());
}

bool info_Team::ReadExhausts(io_LineReader& reader, const char* fileName, std::vector<Vec3>& exhausts) {
  // mend: the count was taken as it stood and that many lines read into the array, so
  // a negative count or one larger than the file sized the array wrongly and gave
  // points the file never held. A file whose count does not match its lines is
  // refused, and the team has no exhausts.
  const int count = reader.ReadInt();
  if (count < 0) {
    std::printf("Exhausts %s: the count %d is negative; no exhausts are read\n", fileName, count);
    return false;
  }
  // Points collect in a local vector and replace the output only once all count lines have been
  // read.
  std::vector<Vec3> read;
  for (int i = 0; i < count; ++i) {
    const char* line = reader.ReadLine();
    // An empty line counts as the end of the file, even in the middle.
    if (line[0] == '\0') {
      std::printf("Exhausts %s: the file ends after %d of its %d points; no exhausts are read\n", fileName, i,
                  count);
      return false;
    }
    Vec3 point{0.0f, 0.0f, 0.0f};
    // A line with fewer than three numbers keeps 0 for the coordinates it lacks.
    std::sscanf(line, "%f %f %f", &point.x, &point.y, &point.z);
    read.push_back(point);
  }
  exhausts = std::move(read);
  return true;
}

void info_Team::LoadCarData() {
  // Every point starts at the origin with w = 1, so a missing or short file leaves the car points
  // there.
  for (Vec4& point : carPoints) point = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  char path[48];
  std::snprintf(path, sizeof path, "%s.car", model);
  io_Stream* stream = fs_FileSystem::Get().Open(path);
  if (stream == nullptr) {
    // Every team's car model is expected to have its car data file; without one the
    // points stay at the car's origin.
    std::printf("Team %s: no car data file %s; the car points stay at the origin\n", name, path);
    return;
  }
  ReadCarData(stream, path, carPoints);
  delete stream;
}

bool info_Team::ReadCarData(io_Stream* stream, const char* fileName, Vec4 (&points)[kCarPointCount]) {
  // mend: 64 bytes were read whatever the file held, so a short file left points of
  // whatever the read did not fill. A short file is now refused and the points kept.
  if (stream->Available() < kCarDataBytes) {
    std::printf("Car data %s: %d bytes, not %d; the file is not used\n", fileName, stream->Available(),
                kCarDataBytes);
    return false;
  }
  u8 bytes[kCarDataBytes];
  stream->Read(bytes, kCarDataBytes);
  for (int i = 0; i < kCarPointCount; ++i) {
    float xyz[3];
    // The first 4 bytes are skipped; point i starts at 4 + 12i, so the last point (i = 4) fills
    // bytes 52 to 63, exactly the 64 bytes checked.
    std::memcpy(xyz, bytes + 4 + 12 * i, sizeof xyz);  // little-endian, as the machine
    points[i] = Vec4{xyz[0], xyz[1], xyz[2], 1.0f};
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Pit services

void info_Team::PlanPitStops(const info_Track& track, crt::Generator& random) {
  // Any old plan is cleared first, and is left empty whenever the race ends up with no stops.
  if (driver1Record != nullptr) driver1Record->pitLaps.clear();
  if (driver2Record != nullptr) driver2Record->pitLaps.clear();

  int stops = track.strategy[0].stops;
  float r[10];
  for (float& draw : r) draw = random.Unit();
  const float a = (r[0] + r[1]) / 2.0f;
  const float b = (r[2] + r[3]) / 2.0f;
  const float c = (r[4] + r[5]) / 2.0f;
  const float d = (r[6] + r[7]) / 2.0f;
  const float e = (r[8] + r[9]) / 2.0f;
  // Five pair averages, each in 0..1, summed and scaled to a 0..100 estimate. If every draw is
  // 0.5, the estimate is 50, the c branch is taken and shift = int(0.5 × 6) = 3.
  const float estimate = (a + b + c + d + e) * 20.0f;

  // Only an estimate of 100 or more keeps shift at 1; otherwise shift ranges from 0 to 6.
  int shift = 1;
  if (estimate < 20.0f) {
    shift = static_cast<int>(a * 6.0f);
  } else if (estimate < 40.0f) {
    shift = static_cast<int>(b * 6.0f);
  } else if (estimate < 60.0f) {
    shift = static_cast<int>(c * 6.0f);
  } else if (estimate < 80.0f) {
    shift = static_cast<int>(d * 6.0f);
  } else if (estimate < 100.0f) {
    shift = static_cast<int>(e * 6.0f);
  }

  // With the default table (stops 1, low 1, high 99), an estimate of 1 or less gives 0 stops and
  // no plan, and one of 99 or more gives 2 stops.
  if (estimate <= static_cast<float>(track.strategy[0].lowPercent)) {
    stops = stops - 1;
  } else if (static_cast<float>(track.strategy[0].highPercent) <= estimate) {
    stops = stops + 1;
  }
  if (stops < 1) return;

  // With 50 laps and 1 stop, interval = 50 / 2 = 25. Both drivers start from lap 25 and move on by
  // 25 after each stop.
  const int interval = track.laps / (stops + 1);
  int lap1 = interval;
  int lap2 = interval;
  for (int stop = 0; stop < stops; ++stop) {
    const float s1 = random.Unit();
    const float s2 = random.Unit();
    const float side = (s1 + s2) / 2.0f;
    const float m1 = random.Unit();
    const float m2 = random.Unit();
    // n is int(average × 5), so 0..5, and is raised to at least 1.
    int n = static_cast<int>((m1 + m2) / 2.0f * 0.5f * 10.0f);
    if (n <= 0) n = 1;

    const int oldLap1 = lap1;
    if (side > 0.5f) {
      lap1 = lap1 + n + shift;
    } else {
      lap1 = lap1 - (n + shift);
    }
    // When the moves bring the two drivers onto the same lap, they are split instead: both take
    // lap1's previous value, the first driver n laps later and the second n laps earlier. Example:
    // from 25, n = 2 gives 27 and 23.
    if (lap1 == lap2) {
      lap1 = oldLap1 + n;
      lap2 = oldLap1 - n;
    }
    if (driver1Record != nullptr) driver1Record->pitLaps.push_back(lap1);
    if (driver2Record != nullptr) driver2Record->pitLaps.push_back(lap2);
    lap1 = lap1 + interval;
    lap2 = lap2 + interval;
  }
}

int info_Team::ClaimPitBox(info_Driver* driver) {
  // With team order 1, both marks are wiped on every call, so each asker gets the box and 1 back.
  if (teamOrder == 1) {
    if (driver1Record != nullptr) driver1Record->pitBoxHeld = 0;
    if (driver2Record != nullptr) driver2Record->pitBoxHeld = 0;
  }
  if (driver->pitBoxHeld == 1) return 1;
  const info_Driver* mate = driver == driver1Record ? driver2Record : driver1Record;
  // The team-mate keeps the box; the caller gets the team order but no mark. A driver of another
  // team counts driver1Record as its team-mate.
  if (mate != nullptr && mate->pitBoxHeld == 1) return teamOrder;
  driver->pitBoxHeld = 1;
  return teamOrder;
}

int info_Team::ClaimPitBoxAlt(info_Driver* driver) {
  // This tests the first mark only, but a successful claim here sets both marks.
  if (driver->pitBoxHeld == 1) return 1;
  const info_Driver* mate = driver == driver1Record ? driver2Record : driver1Record;
  if (mate == nullptr || mate->pitBoxHeldAlt != 1) {
    driver->pitBoxHeld = 1;
    driver->pitBoxHeldAlt = 1;
  }
  return teamOrderAlt;
}

void info_Team::SetOrders(int value) { teamOrder = teamOrderAlt = value; }
