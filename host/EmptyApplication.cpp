// Stands in for the system's library until it provides the application:
// launches nothing and ignores the life-cycle calls.
#include "kite/Application.h"

namespace {

class EmptyApplication : public kite::Application {
 public:
  bool onLaunch() override { return true; }
  void onEnterBackground() override {}
  void onEnterForeground() override {}
};

}  // namespace

extern "C" void kite_application_create() {
  static EmptyApplication* app = new EmptyApplication();
  (void)app;
}
