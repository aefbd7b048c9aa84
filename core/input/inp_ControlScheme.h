// A control scheme: what one controller does for one player in a race. The client car
// owns one per controlled car and calls Update once a frame with the car's object id;
// the driving schemes read their bindings and send the car's control record (message
// 15) and carry out the player actions that do not go through the car (views, held
// view, pause, pit request, pit board); the view schemes serve a player who only
// watches, the raw scheme ends a demonstration on any button, the neutral scheme keeps
// a car without a controller fed with an all-zero record. IsConnected reporting 0 is
// the client car's signal to pause the game.
//
// Kinds (the number the client car creates them by): 0 inp_NeutralScheme, 1
// inp_PadScheme, 2 inp_PadViewScheme, 3 inp_AutoPadScheme, 4 inp_PadRawScheme, 5
// inp_WheelScheme, 6 inp_WheelViewScheme.
//
// The control record's flag bits, as every driving scheme sets them.
#pragma once

class inp_ControlScheme {
 public:
  enum Flag {
    kSteerLeftDigital = 0x1,
    kSteerRightDigital = 0x2,
    kThrottleOn = 0x4,
    kBrakeOn = 0x8,
    kButton8 = 0x10,
    kButton9 = 0x20,
    kButton10 = 0x40,
    kLeftDigital = 0x400,
    kRightDigital = 0x800,
    kThrottleDigital = 0x1000,
    kBrakeDigital = 0x2000,
  };

  inp_ControlScheme() = default;
  virtual ~inp_ControlScheme() = default;
  inp_ControlScheme(const inp_ControlScheme&) = delete;
  inp_ControlScheme& operator=(const inp_ControlScheme&) = delete;

  // One frame of the scheme for the car with that object id.
  virtual void Update(int objectId) = 0;
  virtual int IsConnected() = 0;

 protected:
  // The pause button: unless the application's session is ending, and only when the
  // client allows pausing now, the pause loop runs for the player.
  static void PauseButton(int player);
  // Message 15 through the host, when there is one.
  static void Send(int objectId, int mode, float steering, float throttle, float brake, int flags, float sixth);
};
