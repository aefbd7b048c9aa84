// A game controller behind the pad or wheel manager: a pad in a controller port or a
// USB steering wheel. Game code never uses a device directly; it asks the managers by
// port or wheel and logical control number. Each device class numbers its controls
// itself (the pads 0 to 36, the wheels their own); the numbering is the contract with
// the control layouts.
//
// Pressed, Released, AnyPressed and AnyReleased describe the difference between the
// last two parsed snapshots and do not change between two Parse calls.
#pragma once

class evt_Event;

class inp_Controller {
 public:
  // Update results.
  enum { kNotReady = 0, kChanged = 1, kDisconnected = 2, kReady = 3 };
  // Kind results.
  enum { kDigital = 1, kAnalog = 2 };

  // host: a virtual destructor, so that the managers may delete any device through
  // this interface (devices own no resources).
  virtual ~inp_Controller() = default;

  // 1.0 or 0.0 for a digital control, 0.0 to 1.0 for an analog one, 0.0 for a control
  // the device does not have.
  virtual float Value(int control) = 0;
  virtual int Pressed(int control) = 0;
  virtual int Released(int control) = 0;
  virtual int AnyReleased() = 0;
  virtual int AnyPressed() = 0;
  virtual int Kind(int control) = 0;
  // Advances the device's own set-up: kNotReady, kChanged, kDisconnected or kReady.
  virtual int Update() = 0;
  // Fills the event's data with the device's raw input.
  virtual void Read(evt_Event* event) = 0;
  // Stores raw input delivered from outside (wheels; pads do nothing).
  virtual void StoreRawState(evt_Event* event) = 0;
  // A new event of the device's kind for its port or wheel, filled by Read.
  virtual evt_Event* MakeSnapshot() = 0;
  // Decodes the event's raw data into the current state and the pressed/released sets.
  virtual int Parse(evt_Event* event) = 0;
  // No control down, every axis centred.
  virtual void Reset() = 0;
  // Stores a motor value (motor 0 or 1, 0 to 255); devices without motors ignore it.
  virtual int SetMotor(int motor, int value) = 0;
  // Sends the stored motor values, or zeros when suppress is non-zero.
  virtual void SendActuators(int suppress) = 0;
  // Both motor values 0, sent.
  virtual void StopMotors() = 0;
};
