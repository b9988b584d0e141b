// Application: the object the platform starts and notifies of life-cycle
// changes. The system derives from it; the platform (the host) calls the
// application-creation entry, then launch once before the first frame.
#pragma once

namespace kite {

class Application {
 public:
  Application();
  virtual ~Application();
  static Application* getInstance();

  // The launch step; the result reports success.
  virtual bool onLaunch() = 0;
  virtual void onEnterBackground() = 0;
  virtual void onEnterForeground() = 0;

 private:
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
};

}  // namespace kite

// The application-creation entry, provided by the system's library: it
// creates the one Application.
extern "C" void kite_application_create();
