/*
 * Calls each server subsystem's ForgetMachine or StartUp once, in a fixed order. The
 * track-surface, solid, curve and racing-line caches and the handler registry get ForgetMachine
 * first. The driver, team and track lists and the track are started next. The surface, set-up,
 * collision, entity, state-block, simulator, replay and ghost-lap stores follow, then the server
 * is started, and the network server and client get ForgetMachine last.
 */
#include "server/race/Server_StartUp.h"

#include "server/net/net_Client.h"
#include "server/net/net_Server.h"
#include "server/physics/RacingLineRenderable.h"
#include "server/physics/Surface.h"
#include "server/physics/SurfaceCache.h"
#include "server/physics/SurfaceSetCache.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/col_SolidCache.h"
#include "server/physics/col_SweepAndPrune.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/crv_CurveCache.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_Entity.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/sim_Simulator.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "server/race/trk_HandlerRegistry.h"

void Server_StartUp() {
  col_TrackSurface::ForgetMachine();
  col_SolidCache::ForgetMachine();
  crv_CurveCache::ForgetMachine();
  crv_RacingLineDisplay::ForgetMachine();
  trk_HandlerRegistry::ForgetMachine();
  info_DriverList::StartUp();
  info_TeamList::StartUp();
  info_TrackList::StartUp();
  info_Track::StartUp();
  SurfaceSetCache::ForgetMachine();
  SurfaceCache::ForgetMachine();
  Surface::ForgetMachine();
  sim_Setup::ForgetMachine();
  col_PairSet::ForgetMachine();
  col_SweepAndPrune::ForgetMachine();
  sv_Entity::ForgetMachine();
  sv_CarStateBlocks::ForgetMachine();
  sim_Simulator::ForgetMachine();
  sv_ReplayRecorder::ForgetMachine();
  sv_GhostLapStore::ForgetMachine();
  // The server is started after every physics, simulator, replay and ghost store has had its
  // ForgetMachine call, and before the network server and client have theirs.
  vantrasv_Server::StartUp();
  net_Server::ForgetMachine();
  net_Client::ForgetMachine();
}
