// The engine's start-up leaves the process environment alone once threads
// may run: SDL's audio thread reads it with getenv as it starts, and a
// setenv then may free the block under that reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Harness.h"
#include "kite/Audio.h"
#include "kite/Renderer.h"

extern char** environ;

namespace {

std::vector<std::string> environmentLines() {
  std::vector<std::string> lines;
  for (char** e = environ; *e; ++e) lines.emplace_back(*e);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// "+line" for each line only `after` holds, "-line" for each only `before`.
std::vector<std::string> changes(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after) {
  std::vector<std::string> added, removed, out;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(removed));
  for (const std::string& a : added) out.push_back("+" + a);
  for (const std::string& r : removed) out.push_back("-" + r);
  return out;
}

std::string variable(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}

TEST(ProcessEnvironmentTest, RendererAndAudioStartWithoutChangingTheEnvironment) {
  testing_support::Harness h;
  char** const block = environ;
  const std::vector<std::string> before = environmentLines();

  std::unique_ptr<kite::Renderer> renderer =
      kite::Renderer::create(kite::RenderMode::Headless, kite::Size(96, 64));
  ASSERT_TRUE(renderer);
  // Without a sound device this opens the silent driver.
  std::unique_ptr<kite::AudioBackend> audio = kite::createSdlAudioBackend();
  ASSERT_TRUE(audio);

  EXPECT_EQ(environ, block) << "the environment block moved";
  EXPECT_EQ(changes(before, environmentLines()), std::vector<std::string>());
  // Mesa still sees software rendering forced.
  EXPECT_EQ(variable("LIBGL_ALWAYS_SOFTWARE"), "1");
  EXPECT_EQ(variable("GALLIUM_DRIVER"), "llvmpipe");
}

}  // namespace
