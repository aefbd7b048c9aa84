// The car's state saved and restored field by field (the ghost's snapshot of the
// player's car, the instant replay's snapshot of every car). A byte copy of the object
// would carry its method table, its links to the set-up, its pieces and the broadphase,
// and the other car's ids; here only values travel.
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/vantrasv_CarDynamics.h"

void vantrasv_CarDynamics::TransferState(sv_StateBuffer& b, bool whole) {
  TransferBodyState(b);
  b.Field(m_BoxOffset);
  // Whose car it is: the physics treats a player's car apart (anti-wheelspin in first
  // gear, the wet line), so the ghost of a player's car is a player's car too.
  b.Field(m_PlayerIndex);
  b.Field(m_SecondPlayer);
  if (whole) {
    b.Field(m_Controller);
    b.Field(m_pSavedTyre);
  }
  // Per wheel.
  b.Field(m_BrakeTemperature);
  b.Field(m_SurfaceCode);
  b.Field(m_Light);
  b.Field(m_WheelHint);
  b.Field(m_SurfaceHeight);
  b.Field(m_XFriction);
  b.Field(m_YFriction);
  b.Field(m_Rolling);
  b.Field(m_Grass);
  b.Field(m_Dirt);
  b.Field(m_TyreFailure);
  b.Field(m_TyreTemperature);
  b.Field(m_TyreWear);
  b.Field(m_WheelRadius);
  b.Field(m_RestLength);
  b.Field(m_Anchor);
  b.Field(m_QueryResult);
  b.Field(m_BrakeFailureFront);
  b.Field(m_BrakeFailureRear);
  // Body points.
  b.Field(m_BodyPoints);
  b.Field(m_BodyPointCount);
  b.Field(m_BodyHint);
  b.Field(m_FloorHeight);
  // Pieces (the masks; the pieces themselves are objects of their own).
  b.Field(m_Attached);
  b.Field(m_Present);
  b.Field(m_Breakable);
  // Drive train.
  b.Field(m_Running);
  b.Field(m_Gear);
  b.Field(m_Request);
  b.Field(m_Phase);
  b.Field(m_PhaseCounter);
  b.Field(m_UpLatch);
  b.Field(m_DownLatch);
  b.Field(m_Clutch);
  b.Field(m_ClutchPedal);
  b.Field(m_EngineSpeed);
  b.Field(m_Rpm);
  b.Field(m_Cut);
  b.Field(m_PowerFactor);
  b.Field(m_GearboxSpeed);
  b.Field(m_AxleReaction);
  b.Field(m_DriveTorque);
  b.Field(m_EngineTemperature);
  b.Field(m_Gauge);
  b.Field(m_StarterTime);
  b.Field(m_Fuel);
  b.Field(m_FuelUsed);
  b.Field(m_Distance);
  b.Field(m_Gearbox);
  b.Field(m_FuelUse);
  // Aids.
  b.Field(m_Abs);
  b.Field(m_AntiWheelspin);
  b.Field(m_AntiWheelspinNow);
  b.Field(m_Automatic);
  b.Field(m_HelpSteering);
  b.Field(m_HelpThrottle);
  b.Field(m_HelpBrake);
  // The computer driver's controls.
  b.Field(m_ComputerSteering);
  b.Field(m_ComputerThrottle);
  b.Field(m_ComputerBrake);
  b.Field(m_ComputerClutch);
  b.Field(m_ComputerGearBits);
  b.Field(m_SteerFactor);
  b.Field(m_LaunchWord);
  // The race's words.
  b.Field(m_Finished);
  b.Field(m_LapRatio);
  b.Field(m_LapAccumulator);
  b.Field(m_LapCounter);
  // Message 15's inputs and the integration's.
  b.Field(m_ControlMode);
  b.Field(m_ControlSteering);
  b.Field(m_ControlThrottle);
  b.Field(m_ControlBrake);
  b.Field(m_ControlButtons);
  b.Field(m_ControlClutch);
  b.Field(m_Steer);
  b.Field(m_Throttle);
  b.Field(m_Brake);
  b.Field(m_Buttons);
  b.Field(m_BrakeHoldSteps);
  // Failures, and the log of events for the clients (a ghost keeps its own).
  b.Field(m_FailureMask);
  b.Field(m_FailureWord);
  b.Field(m_FailureDistance);
  if (whole) {
    b.Field(m_LogCount);
    b.Field(m_Log);
  }
  // The rest.
  b.Field(m_TriangleWord);
  b.Field(m_Autopilot);
  b.Field(m_SavedAbs);
  b.Field(m_SavedAntiWheelspin);
  b.Field(m_SavedAutomatic);
  b.Field(m_SavedHelpSteering);
  b.Field(m_SavedHelpThrottle);
  b.Field(m_SavedHelpBrake);
  b.Field(m_StrandedTime);
  b.Field(m_PitEntryRefusal);
  b.Field(m_PitExitState);
  b.Field(m_SurfaceEffects);
  b.Field(m_BodyContact);
  b.Field(m_Slipstream);
  b.Field(m_FrontWingForce);
  b.Field(m_DragForce);
  b.Field(m_RearWingForce);
  b.Field(m_AirSpeed);
  b.Field(m_Airflow);
}
