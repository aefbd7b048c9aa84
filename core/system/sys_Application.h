// The application: the base of the program's one application object, the engine's
// application class. The game's application (game_Application, game/app) derives from
// it; the layers below the game reach the application only through this base.
//
// sys_Application's constructor publishes the object in g_App, so that everything
// reaches it through sys_Application::Get. The quit word is the race loops' end flag:
// the "quit" and "exit" commands and SetSessionEnd set it, and every mode runner runs
// its race loop until it is non-zero and clears it again. The render word is 1 while
// Run executes; the frame tick draws only then.
//
// Three words of the running game live here because the race server, below the game,
// writes them: the steps per tick (the frame tick runs that many simulation steps; the
// session screens set 2 or 30 while time runs fast, and 1 again), the random-grid word
// (a skipped weekend qualifying asks the next grid to be random) and the pause guard
// (0 once the chequered flag is out: the pause loop then does nothing).
#pragma once

class sys_Application {
 public:
  // Stores the title, clears the state and quit words and publishes the object in g_App.
  // Makes no kernel call: the one application is built by a static initialiser.
  explicit sys_Application(const char* title);
  virtual ~sys_Application();
  sys_Application(const sys_Application&) = delete;
  sys_Application& operator=(const sys_Application&) = delete;

  virtual void Run() = 0;
  virtual void Shutdown() {}

  // The one application (g_App).
  static sys_Application* Get();
  // Registers the default quit handler's action with the event system: a quit event
  // ends the one application's session (SetSessionEnd(1)). The one application, built
  // by a static initialiser, outlives the machines and stays published; the
  // registration is made again on every fresh machine. On the game's start-up list,
  // after the core's.
  static void StartUp();
  // Ends the session: the application's running session, if it has one, is told its
  // session is over (EndClientSession), then value goes into the quit word. The race
  // server calls it when a session ends.
  void SetSessionEnd(int value);
  // "quit" and "exit": 0 when quit is already set; otherwise sets it and returns 1.
  int RequestQuit(int argc, char** argv);

  int State() const { return m_State; }
  void SetState(int state) { m_State = state; }
  int Quit() const { return m_Quit; }
  void SetQuit(int quit) { m_Quit = quit; }
  int Render() const { return m_Render; }
  void SetRender(int render) { m_Render = render; }
  const char* Title() const { return m_pTitle; }
  int StepsPerTick() const { return m_StepsPerTick; }
  void SetStepsPerTick(int steps) { m_StepsPerTick = steps; }
  int RandomGrid() const { return m_RandomGrid; }
  void SetRandomGrid(int value) { m_RandomGrid = value; }
  int PauseAllowed() const { return m_PauseAllowed; }
  void SetPauseAllowed(int value) { m_PauseAllowed = value; }

 protected:
  // Tells the session's client that its session is over; the base holds no session.
  virtual void EndClientSession() {}

 private:
  int m_State = 0;  // 1 once a session was made, 2 after "join_multiplayer"
  [[maybe_unused]] unsigned char m_Byte = 2;  // set to 2 by the constructor; nothing reads it
  int m_Quit = 0;
  int m_Render = 0;
  int m_StepsPerTick = 1;
  int m_RandomGrid = 0;
  int m_PauseAllowed = 1;
  const char* m_pTitle;
};

extern sys_Application* g_App;
