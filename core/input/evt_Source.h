// Event sources: each makes the events of one kind once a frame (live), or reads them
// back from the input journal (replay), and writes its events' journal records.
//
// | source               | type | EventCount                          | record    |
// | evt_FrameTimeSource  | 1    | always 1                            | 4 bytes   |
// | evt_PadSource        | 5, 6 | 1 when the port's device is ready   | 20 bytes  |
// | evt_WheelSource      | 7, 8 | 1 when the wheel is ready           | 44 bytes  |
// | evt_KeySource        | 2    | from the keyboard device            | 8 bytes   |
// | evt_MouseSource      | 3    | from the mouse device               | 1284 bytes|
// | evt_JoystickSource   | 4    | from the joystick device            | 164 bytes |
// | evt_QuitSource       | 0    | always 0                            | none      |
// Records are little-endian. ReadEvent reads nothing and yields null when the stream
// does not hold a whole record.
#pragma once

class evt_Event;
class io_DataStream;
class io_Stream;

class evt_Source {
 public:
  virtual ~evt_Source() = default;
  // How many events the source has this frame; a device source updates its device here.
  virtual int EventCount() = 0;
  // A new event, or null.
  virtual evt_Event* Poll() = 0;
  // A new event read from the journal, or null when the stream lacks a whole record.
  virtual evt_Event* ReadEvent(io_Stream* stream) = 0;
  // Writes the event's journal record.
  virtual void WriteEvent(io_DataStream* stream, evt_Event* event) = 0;
};

class evt_FrameTimeSource : public evt_Source {
 public:
  int EventCount() override { return 1; }
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override;
  void WriteEvent(io_DataStream* stream, evt_Event* event) override;
};

class evt_PadSource : public evt_Source {
 public:
  explicit evt_PadSource(int port) : m_Port(port) {}
  int EventCount() override;
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override;
  void WriteEvent(io_DataStream* stream, evt_Event* event) override;

 private:
  int m_Port;
};

class evt_WheelSource : public evt_Source {
 public:
  explicit evt_WheelSource(int wheel) : m_Wheel(wheel) {}
  int EventCount() override;
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override;
  void WriteEvent(io_DataStream* stream, evt_Event* event) override;

 private:
  int m_Wheel;
};

class evt_KeySource : public evt_Source {
 public:
  int EventCount() override;
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override;
  void WriteEvent(io_DataStream* stream, evt_Event* event) override;
};

class evt_MouseSource : public evt_Source {
 public:
  int EventCount() override;
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override;
  void WriteEvent(io_DataStream* stream, evt_Event* event) override;
};

class evt_JoystickSource : public evt_Source {
 public:
  int EventCount() override;
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override;
  void WriteEvent(io_DataStream* stream, evt_Event* event) override;
};

class evt_QuitSource : public evt_Source {
 public:
  int EventCount() override { return 0; }
  evt_Event* Poll() override;
  evt_Event* ReadEvent(io_Stream* stream) override { return nullptr; }
  void WriteEvent(io_DataStream* stream, evt_Event* event) override {}
};
