// tessaro-camsim: a stand-in camera on loopback that reads upload frames and says what came.

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "res/version.h"
#include "engine/protocol.h"
#include "tools/camsim.h"
#include "tools/camsim_json.h"

namespace {

using std::chrono::milliseconds;
using tessaro::tools::CamSim;
using tessaro::tools::CamSimBehaviour;

// The status a usage error ends with, as with tessaro-cli.
constexpr int kUsageStatus = 2;

// Everything the command line was given.
struct Options {
  // No validator runs on this default, and Serve parses it without a check, so it has to stay a
  // readable loopback address.
  std::string bind = "127.0.0.1";
  unsigned port = tessaro::engine::UPLOAD_PORT;
  unsigned connections = 0;
  // Zero is a usable threshold, so whether the option was given is kept apart in resetGiven and
  // stopReadingGiven instead of being read from the value.
  unsigned long long resetAfter = 0, stopReadingAfter = 0;
  bool resetGiven = false, stopReadingGiven = false;
  // An idleTimeoutMs of 0 means wait for ever; BehaviourOf sets a time-out only above zero.
  long long holdMs = 0, stallMs = 0, readDelayMs = 0, idleTimeoutMs = 0;
  std::size_t readSize = 64 * 1024;
  int receiveBuffer = 0;
  bool halfClose = false;
  bool json = false;
};

CLI::Validator LoopbackValidator() {
  return CLI::Validator(
      [](std::string& text) {
        auto address = tessaro::platform::ParseDottedQuad(text);
        return address && (*address)[0] == 127 ? std::string() : "not a loopback address: " + text;
      },
      "127.x.x.x");
}

// The ways a real camera can misbehave, for tests.
void AddTestOptions(CLI::App& app, Options& options) {
  // No range check: --reset-after 0 resets each connection before the first read, since 0 received
  // already reaches 0.
  app.add_option("--reset-after", options.resetAfter,
                 "test: reset each connection after this many bytes");
  app.add_option("--stop-reading-after", options.stopReadingAfter,
                 "test: stop reading each connection after this many bytes");
  // BehaviourOf copies the hold either way, but ReadConnection only uses it once
  // --stop-reading-after takes effect.
  app.add_option("--hold", options.holdMs,
                 "test: with --stop-reading-after, close after this many ms")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--stall", options.stallMs, "test: read nothing for this many ms after accepting")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--half-close", options.halfClose,
               "test: shut down the camera's sending side at once");
  app.add_option("--read-size", options.readSize, "test: largest single read in bytes")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  app.add_option("--read-delay", options.readDelayMs, "test: pause in ms between reads")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--receive-buffer", options.receiveBuffer,
                 "test: SO_RCVBUF of each connection in bytes")
      ->check(CLI::NonNegativeNumber);
}

void AddOptions(CLI::App& app, Options& options) {
  app.add_option("--bind", options.bind, "loopback address to listen on, 127.x.x.x")
      ->capture_default_str()
      ->check(LoopbackValidator());
  // The range keeps the cast to a 16-bit port in Serve from losing bits.
  app.add_option("--port", options.port, "TCP port (0 takes a free one)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  // No check: 0 makes the serving loop run until an accept fails.
  app.add_option("--connections", options.connections,
                 "stop after this many connections (0: never)")
      ->capture_default_str();
  AddTestOptions(app, options);
  // PositiveNumber rejects 0, so leaving the option out is the only way to wait for ever.
  app.add_option("--idle-timeout", options.idleTimeoutMs,
                 "give up on a connection that sends nothing for this many ms (default: wait)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--json", options.json,
               "one JSON object a line: the listening address and port, then each connection");
  app.set_version_flag("--version", std::string("tessaro-camsim ") + TESSARO_FILE_VERSION,
                       "print the version and exit");
}

CamSimBehaviour BehaviourOf(const Options& options) {
  CamSimBehaviour behaviour;
  // Only a threshold given on the command line becomes a value; otherwise it stays empty and
  // ReadConnection never checks it.
  if (options.resetGiven) behaviour.resetAfter = options.resetAfter;
  if (options.stopReadingGiven) behaviour.stopReadingAfter = options.stopReadingAfter;
  behaviour.hold = milliseconds(options.holdMs);
  behaviour.stall = milliseconds(options.stallMs);
  behaviour.halfClose = options.halfClose;
  behaviour.readSize = options.readSize;
  behaviour.readDelay = milliseconds(options.readDelayMs);
  behaviour.receiveBuffer = options.receiveBuffer;
  if (options.idleTimeoutMs > 0) behaviour.idleTimeout = milliseconds(options.idleTimeoutMs);
  return behaviour;
}

// Listens and reports each connection, as many as asked for (or for ever).
int Serve(const Options& options) {
  CamSim camera(BehaviourOf(options));
  std::string error;
  // The text passed LoopbackValidator or is the default, so ParseDottedQuad yields an address
  // here.
  if (!camera.Listen(static_cast<std::uint16_t>(options.port), error,
                     *tessaro::platform::ParseDottedQuad(options.bind))) {
    std::cerr << "tessaro-camsim: cannot listen on " << options.bind << ":" << options.port << ": "
              << error << "\n";
    return 1;
  }
  // The port printed is the one actually bound, which differs from options.port when 0 was asked
  // for; std::endl flushes it so a script can connect at once.
  if (options.json)
    tessaro::tools::PrintListeningJson(std::cout, options.bind, camera.Port());
  else
    std::cout << "tessaro-camsim: listening on " << options.bind << ":" << camera.Port()
              << std::endl;
  for (unsigned served = 0; options.connections == 0 || served < options.connections; ++served) {
    // No accept time-out is given, so the wait only ends with a connection or a failure.
    auto report = camera.ServeOne();
    // A missing report here means accept or its wait failed, which ends the program with status 1.
    if (!report) {
      std::cerr << "tessaro-camsim: accept failed\n";
      return 1;
    }
    if (options.json)
      tessaro::tools::PrintReportJson(std::cout, *report);
    else
      tessaro::tools::PrintReport(std::cout, *report);
  }
  return 0;
}

int Run(int argc, char** argv) {
  CLI::App app{
      "Stand-in camera: listens on 127.0.0.1 (or --bind), reads each upload connection to its end "
      "and prints\n"
      "the start byte, length field, channel byte, model code, file byte count, SHA-256 of the\n"
      "file bytes, whether the frame was complete and when the tool closed the connection.",
      "tessaro-camsim"};
  Options options;
  AddOptions(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {  // --help or --version
    // app.exit prints the help or version text and returns the status CLI11 gives for it.
    return app.exit(success);
  } catch (const CLI::ParseError& error) {
    app.exit(error);
    // Whatever status CLI11 would give, a parse error always ends with kUsageStatus.
    return kUsageStatus;
  }
  // count is only meaningful after a successful parse, which is why the flags are set here and not
  // in AddTestOptions.
  options.resetGiven = app.count("--reset-after") > 0;
  options.stopReadingGiven = app.count("--stop-reading-after") > 0;
  return Serve(options);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& error) {  // out of memory or threads: say so, not abort
    std::cerr << "tessaro-camsim: " << error.what() << "\n";
    return 1;
  }
}
