#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/batch_board.h"
#include "cli/cli_sinks.h"
#include "engine/channel.h"
#include "fleet/camera_upload.h"
#include "fleet/fleet_run.h"
#include "fleet/journal.h"
#include "fleet/report.h"
#include "fleet/scan.h"
#include "platform/ctrl_c.h"
#include "platform/output_file.h"
#include "platform/process_limits.h"
#include "res/version.h"

namespace tessaro::cli {

namespace {

using namespace fleet;

std::string Hex(unsigned value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

// Built from the marker table and the protocol constants, so the help never disagrees with them.
std::string Description() {
  std::ostringstream text;
  text << "Uploads one firmware file to a network camera, as the Tessaro dialog does: connects to\n"
          "the camera on TCP port "
       << engine::UPLOAD_PORT
       << ", recognises the camera model from a marker in the file's path\n(";
  for (std::size_t i = 0; i < engine::MODEL_MARKERS.size(); ++i)
    text << (i ? ", " : "") << engine::MODEL_MARKERS[i].marker << " "
         << unsigned{engine::MODEL_MARKERS[i].code};
  text << "; the first in this order wins,\ncase-sensitive, anywhere in the path) and writes one "
          "upload frame: "
       << Hex(engine::UPLOAD_START_BYTE) << ", the payload\nlength ("
       << engine::UPLOAD_LENGTH_FIELD_SIZE
       << " bytes, little-endian), the channel byte, the model code and the\nfile's bytes. The "
          "camera sends no answer.\n";
  return text.str();
}

// Wraps `text` at `width`, every line after the first indented by `indent`.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width = 92) {
  std::string out, line;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  return out + line + "\n";
}

std::string OutcomeList() {
  std::string text;
  for (const OutcomeInfo& info : Outcomes()) {
    char name[24];
    std::snprintf(name, sizeof name, "  %-15s ", info.name);
    text += name + Wrapped(info.meaning, 18);
  }
  return text;
}

std::string ExitStatusList() {
  std::string text;
  for (const ExitStatusInfo& info : EXIT_STATUSES) {
    char status[16];
    std::snprintf(status, sizeof status, "%3d  ", static_cast<int>(info.status));
    text += status + Wrapped(info.meaning, 5);
  }
  return text;
}

std::string Footer() {
  std::ostringstream text;
  text << "The channel is read as hexadecimal, as the camera expects: \"10\" travels as 0x10, "
          "\"32\" as\n0x32, \"a\" as 0x0A; only the low byte is sent.\n\n"
          "Progress goes to stderr: a live bar on a terminal, otherwise one \"progress: N%\" line "
          "per\nnew position; with --send-buffer auto it counts the bytes the camera "
          "acknowledged.\nEvery upload ends with a "
       << engine::LOAD_END_PAUSE.count()
       << " ms pause before the connection is closed; when the camera\nhas not acknowledged "
          "every byte by then, tessaro-cli waits on until none has come for\nthe stall "
          "time-out.\n\n"
          "A batch (--batch FLEET.csv) has one camera per line, ip,channel,file; an optional "
          "first line\nis that header (in any case), a line starting with # is a comment, a field "
          "may be \"quoted\",\nand a relative file is taken from the CSV's folder (from the "
          "working folder when the\nbatch comes from a pipe). Each camera is "
          "one full upload on its own\nconnection, --jobs at once. A malformed line, or the same "
          "address twice, refuses the whole\nbatch before anything is sent. Ctrl-C starts no "
          "further camera and lets the running ones\nfinish; Ctrl-C again aborts them.\n\n"
          "The --report file is JSON, one entry per camera, whose outcome is one of:\n"
       << OutcomeList()
       << "\n"
          "--probe connects to each camera (--ip or --batch) and closes at once, sending nothing.\n"
          "--scan FIRST-LAST probes every address of the range (at most "
       << SCAN_MAX_ADDRESSES << ", " << SCAN_PARALLEL << " at a time,\n--connect-timeout "
       << std::chrono::duration<double>(SCAN_CONNECT_TIMEOUT).count()
       << " s by default) and prints a batch file of those that answered, with\nthe --channel and "
          "FILE given, to edit and feed to --batch.\n\n"
          "Exit status:\n"
       << ExitStatusList() << "A batch exits with the highest status among its cameras.\n";
  return text.str();
}

ExitStatus StatusOf(CameraOutcome outcome) {
  switch (outcome) {
    case CameraOutcome::Delivered:
    case CameraOutcome::Reachable:
    case CameraOutcome::DryRun:
      return ExitStatus::Uploaded;
    case CameraOutcome::ConnectFailed:
      return ExitStatus::CannotConnect;
    case CameraOutcome::RefusedFile:
      return ExitStatus::FileRefused;
    case CameraOutcome::Lost:
      return ExitStatus::ConnectionLost;
    case CameraOutcome::NotStarted:
      break;
  }
  return ExitStatus::Interrupted;
}

// A batch is as good as its worst camera; a batch stopped by Ctrl-C says so above all.
ExitStatus StatusOf(const std::vector<CameraRecord>& records) {
  ExitStatus worst = ExitStatus::Uploaded;
  for (const CameraRecord& record : records) worst = std::max(worst, StatusOf(record.outcome));
  return worst;
}

// Everything the command line was given.
struct CliOptions {
  std::string ip;
  std::string channelText = "1";
  std::string firmwarePath;
  UploadSettings settings;
  double stallSeconds = std::chrono::duration<double>(engine::UPLOAD_SOCKET_TIMEOUT).count();
  double connectSeconds = 0;
  std::string sendBuffer = "auto";
  bool dryRun = false;
  bool probe = false;
  std::string framePath, batchPath, retryPath, reportPath, scanRange;
  int parallel = 4;
  bool parallelGiven = false, connectTimeoutGiven = false;
  bool Fleet() const { return !batchPath.empty() || !retryPath.empty(); }
};

CLI::Validator AddressValidator() {
  return CLI::Validator(
      [](std::string& text) {
        return platform::ParseDottedQuad(text) ? std::string()
                                               : "not a dotted-quad IPv4 address: " + text;
      },
      "A.B.C.D");
}

// NaN passes every comparison unnoticed and an infinity overflows the conversion to milliseconds:
// both are refused with the range.
CLI::Validator FiniteSeconds() {
  return CLI::Validator(
      [](std::string& text) {
        try {
          std::size_t used = 0;
          const double seconds = std::stod(text, &used);
          if (used == text.size() && std::isfinite(seconds) && seconds >= 0.001 &&
              seconds <= 86400.0)
            return std::string();
        } catch (const std::exception&) {
        }
        return "not a number of seconds from 0.001 to 86400: " + text;
      },
      "SECONDS");
}

CLI::Validator SendBufferValidator() {
  return CLI::Validator(
      [](std::string& text) {
        if (text == "auto") return std::string();
        try {
          std::size_t used = 0;
          const long bytes = std::stol(text, &used);
          if (used == text.size() && bytes > 0 && bytes <= 1 << 30) return std::string();
        } catch (const std::exception&) {
        }
        return "not a byte count or auto: " + text;
      },
      "BYTES|auto");
}

// The options of one camera and of how it is reached; they come back to be excluded by a batch.
std::vector<CLI::Option*> AddCameraOptions(CLI::App& app, CliOptions& options) {
  auto* ip =
      app.add_option("--ip", options.ip, "camera IPv4 address, A.B.C.D (required unless --dry-run)")
          ->check(AddressValidator());
  auto* channel =
      app.add_option("--channel", options.channelText, "channel text, read as hexadecimal")
          ->capture_default_str();
  app.add_option("--port", options.settings.port, "camera TCP port (for tests against a stand-in)")
      ->capture_default_str()
      ->check(CLI::Range(1, 65535));
  app.add_option("--stall-timeout", options.stallSeconds,
                 "fail once the camera has taken or acknowledged no byte for this many seconds")
      ->capture_default_str()
      ->check(FiniteSeconds());
  app.add_option("--connect-timeout", options.connectSeconds,
                 "give up on a camera that has not answered the connect within this many seconds "
                 "(default: the system's time-out; with --scan 1 s)")
      ->check(FiniteSeconds());
  app.add_option("--send-buffer", options.sendBuffer,
                 "SO_SNDBUF in bytes, or auto for the system's own autotuned buffer, which keeps a "
                 "link with latency full; 10240 is what the dialog uses")
      ->capture_default_str()
      ->check(SendBufferValidator());
  auto* dryRun = app.add_flag("--dry-run", options.dryRun,
                              "build the frame as an upload would and show it; connect to nothing");
  auto* out =
      app.add_option("--out", options.framePath, "with --dry-run: write the frame to this file")
          ->type_name("FRAME.bin");
  app.add_option("--expect-sha256", options.settings.expectedSha256,
                 "refuse the file, before connecting, unless its SHA-256 is this (hex); in a "
                 "batch, every camera's file")
      ->type_name("HEX");
  auto* file = app.add_option("FILE", options.firmwarePath,
                              "firmware file; its path carries the model marker");
  return {ip, channel, file, dryRun, out};
}

void AddFleetOptions(CLI::App& app, CliOptions& options,
                     const std::vector<CLI::Option*>& singleOnly) {
  auto* batch = app.add_option("--batch", options.batchPath,
                               "upload to every camera of this CSV file (see below)")
                    ->type_name("FLEET.csv");
  auto* retryFailed =
      app.add_option("--retry-failed", options.retryPath,
                     "run again exactly the cameras of this --report file that were not delivered")
          ->type_name("REPORT.json");
  app.add_option("--jobs", options.parallel, "with a batch: cameras uploaded at once")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  app.add_option("--report", options.reportPath,
                 "write what became of each camera to this JSON file")
      ->type_name("FILE.json");
  app.add_option("--retry", options.settings.retries,
                 "connect again up to this many times when the connect fails (nothing was sent); "
                 "a connection lost part-way is never sent again")
      ->capture_default_str()
      ->check(CLI::Range(0, 100));
  app.add_flag("--probe", options.probe,
               "connect to each camera (--ip or --batch) and close at once; send nothing");
  auto* scan = app.add_option("--scan", options.scanRange,
                              "probe every address of this range and print a batch file of the "
                              "cameras that answered")
                   ->type_name("FIRST-LAST");
  for (CLI::Option* fleet : {batch, retryFailed})
    for (CLI::Option* single : singleOnly) fleet->excludes(single);
  batch->excludes(retryFailed);
  scan->excludes(batch)->excludes(retryFailed);
}

// What the parser cannot say by itself; empty when the combination is good.
std::string UsageProblem(const CliOptions& options) {
  const bool scan = !options.scanRange.empty();
  if (scan && (options.probe || options.dryRun || !options.ip.empty()))
    return "--scan takes no --probe, --dry-run or --ip";
  if (scan) return {};
  if (options.probe && (options.dryRun || !options.retryPath.empty()))
    return "--probe takes --ip or --batch, without --dry-run";
  if (options.probe && options.ip.empty() && options.batchPath.empty())
    return "--probe needs --ip or --batch";
  if (!options.Fleet() && !options.probe && options.firmwarePath.empty())
    return "FILE, --batch or --retry-failed is required";
  if (!options.Fleet() && !options.dryRun && options.ip.empty()) return "--ip is required";
  if (!options.framePath.empty() && !options.dryRun) return "--out needs --dry-run";
  if (options.parallelGiven && !options.Fleet()) return "--jobs needs --batch or --retry-failed";
  return {};
}

void ApplyTimes(CliOptions& options) {
  using std::chrono::ceil;
  using Seconds = std::chrono::duration<double>;
  options.settings.stallTimeout = ceil<std::chrono::milliseconds>(Seconds(options.stallSeconds));
  options.settings.connectTimeout =
      ceil<std::chrono::milliseconds>(Seconds(options.connectSeconds));
  if (options.sendBuffer != "auto") options.settings.sendBufferSize = std::stoi(options.sendBuffer);
}

// The run's terminal, its streams and its outputs, which were created before anything was read
// or sent.
struct Console {
  std::ostream& out;
  std::ostream& err;
  bool errIsTerminal;
  std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
  std::optional<platform::OutputFile> report, frame;
  std::string source;  // the report or journal a --retry-failed run takes again
};

std::string AbsolutePath(const std::string& utf8Path) {
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::error_code error;
  if (utf8Path.empty() || path.is_absolute()) return utf8Path;
  const std::u8string absolute = std::filesystem::absolute(path, error).u8string();
  return error ? utf8Path : std::string(absolute.begin(), absolute.end());
}

// The exit status of records whose report, when asked for, has been written.
int Reported(std::vector<CameraRecord> records, Console& console) {
  if (!console.report) return static_cast<int>(StatusOf(records));
  // Absolute, so that --retry-failed finds the files from any folder.
  for (CameraRecord& record : records) record.job.path = AbsolutePath(record.job.path);
  std::string error;
  const std::string json =
      ReportJson(records, console.started, std::chrono::system_clock::now(), console.source);
  if (!WriteReport(*console.report, json, error)) {
    console.err << "error: " << error << std::endl;
    return static_cast<int>(ExitStatus::ReportUnwritten);
  }
  return static_cast<int>(StatusOf(records));
}

// An output that is one of the inputs would destroy it: refused before anything is read or sent.
std::string OutputOverInput(const CliOptions& options, const std::vector<std::string>& inputs) {
  const std::string journal =
      options.reportPath.empty() ? std::string() : Journal::PathFor(options.reportPath);
  for (const std::string* output : {&options.reportPath, &options.framePath, &journal}) {
    if (output->empty()) continue;
    for (const std::string& input : inputs)
      if (platform::SameFile(*output, input))
        return *output + " is " + (input == *output ? "also an input" : input) +
               ": an output never replaces an input";
  }
  if (!options.reportPath.empty() && platform::SameFile(options.reportPath, options.framePath))
    return "--report and --out name the same file";
  return {};
}

// Creates the outputs' temporary files, so that a destination that cannot be written is known
// before the first connect; false, with the reason told, when one cannot.
bool CreateOutputs(const CliOptions& options, Console& console) {
  std::string error;
  if (!options.reportPath.empty() &&
      !(console.report = platform::OutputFile::Create(options.reportPath, error))) {
    console.err << "error: " << error << std::endl;
    return false;
  }
  if (!options.framePath.empty() &&
      !(console.frame = platform::OutputFile::Create(options.framePath, error))) {
    console.err << "error: " << error << std::endl;
    return false;
  }
  return true;
}

// What the operator is told when the journal stopped being written: what the record knows, and
// what it does not.
void TellJournalFailure(const std::string& failure, const Journal& journal, bool reportWritten,
                        const std::vector<CameraRecord>& records, Console& console) {
  console.err << "error: " << failure << "; no further camera was started" << std::endl;
  if (reportWritten) {
    console.err << "the report holds every camera's outcome" << std::endl;
    return;
  }
  // Neither record is whole: the camera lines above and this list are all there is.
  std::string delivered;
  for (const CameraRecord& record : records)
    if (record.outcome == CameraOutcome::Delivered) delivered += " " + record.job.ip;
  console.err << "the record is incomplete: " << journal.Path()
              << " stops at its failure and cannot tell what became of the cameras running then;"
              << " do not resume from it. Delivered in this run:"
              << (delivered.empty() ? " none" : delivered) << std::endl;
}

int RunFleetCommand(const CliOptions& options, const std::vector<CameraJob>& jobs,
                    Console& console) {
  // With a report, a journal keeps the record until the report is written: after a crash or
  // SIGKILL it tells which cameras were delivered, and --retry-failed takes it. It is this run's
  // alone: a journal another run holds, or one a run left, refuses the run.
  std::unique_ptr<Journal> journal;
  if (console.report) {
    std::string error;
    journal = Journal::Begin(options.reportPath, jobs, error);
    if (!journal) {
      const bool taken = platform::JournalStateOf(Journal::PathFor(options.reportPath)) !=
                         platform::JournalState::Absent;
      console.err << (taken ? "tessaro-cli: " : "error: ") << error << std::endl;
      return static_cast<int>(taken ? ExitStatus::Usage : ExitStatus::ReportUnwritten);
    }
  }
  BatchBoard board(console.err, console.errIsTerminal, jobs);
  std::optional<JournalingObserver> journaling;
  if (journal) journaling.emplace(board, *journal);
  FleetObserver* observer = &board;
  if (journaling) observer = &*journaling;
  const std::vector<CameraRecord> records =
      RunFleet(jobs, options.settings, options.probe ? FleetTask::Probe : FleetTask::Upload,
               options.parallel, *observer, platform::CountCtrlC());
  board.End();
  console.err << FleetSummary(records) << std::endl;
  if (journal) journal->Flush();  // whole, in case the report cannot be written
  int status = Reported(records, console);
  const bool reportWritten = status != static_cast<int>(ExitStatus::ReportUnwritten);
  const std::optional<std::string> journalFailure = journal ? journal->Failure() : std::nullopt;
  if (journal && reportWritten)
    journal->Remove();
  else if (journal && !journalFailure)
    console.err << "the journal " << journal->Path() << " keeps the record; --retry-failed takes it"
                << std::endl;
  if (journalFailure) {
    TellJournalFailure(*journalFailure, *journal, reportWritten, records, console);
    status = static_cast<int>(ExitStatus::ReportUnwritten);
  }
  // Ended from outside (SIGTERM, SIGHUP): the record is written, and the status says why.
  if (const int signal = platform::EndingSignal();
      signal != 0 && status != static_cast<int>(ExitStatus::ReportUnwritten))
    status = 128 + signal;
  if (reportWritten && !options.reportPath.empty())
    console.err << "report: " << options.reportPath << std::endl;
  return status;
}

CameraJob SingleJob(const CliOptions& options) {
  return {.ip = options.ip,
          .address =
              options.ip.empty() ? platform::Ipv4Address{} : *platform::ParseDottedQuad(options.ip),
          .channelText = options.channelText,
          .path = options.firmwarePath,
          .line = 0};
}

// Built and hashed as an upload would; nothing is connected.
int RunDryRun(const CliOptions& options, Console& console) {
  const CameraJob job = SingleJob(options);
  ImageStore images({job});
  StreamMessageSink messages(console.err);
  const CameraRecord record = DryRunCamera(job, options.settings, images, messages);
  if (record.outcome == CameraOutcome::DryRun) {
    const auto image = images.Acquire(job.path, messages);  // read already: shared, silent
    const auto payload = image->Payload(*engine::ParseChannelText(job.channelText));
    PrintFrameSummary(payload, image->Sha256(), console.out);
    std::string error;
    if (console.frame && !WriteFrame(payload, *console.frame, error)) {
      console.err << "error: " << error << std::endl;
      return static_cast<int>(ExitStatus::ReportUnwritten);
    }
  } else if (!record.detail.empty()) {
    console.err << record.detail << std::endl;
  }
  return Reported({record}, console);
}

int RunProbe(const CliOptions& options, Console& console) {
  engine::CUploadSocket socket(options.settings.makeSocket(), SocketOptionsFor(options.settings));
  const CameraRecord record = ProbeCamera(SingleJob(options), options.settings, socket);
  console.err << record.detail << std::endl;
  return Reported({record}, console);
}

int RunScan(CliOptions options, Console& console) {
  const auto range = ParseAddressRange(options.scanRange);
  if (const auto* problem = std::get_if<std::string>(&range)) {
    console.err << "tessaro-cli: --scan: " << *problem << std::endl;
    return static_cast<int>(ExitStatus::Usage);
  }
  // The batch is read later from its own folder, wherever it is saved: the file is named whole.
  const std::string file = AbsolutePath(options.firmwarePath);
  if (const auto refusal = FileFieldRefusal(file); refusal && !file.empty()) {
    console.err << "tessaro-cli: --scan: " << *refusal
                << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  if (!options.connectTimeoutGiven) options.settings.connectTimeout = SCAN_CONNECT_TIMEOUT;
  const ScanResult scan = ScanAddresses(std::get<AddressRange>(range), options.settings);
  const auto found = scan.With(ScanAnswer::Answered);
  std::vector<CameraJob> jobs;
  for (const auto& address : found)
    jobs.push_back({.ip = platform::FormatDottedQuad(address),
                    .channelText = options.channelText,
                    .path = file});
  console.out << FormatBatch(jobs) << std::flush;
  console.err << "scanned " << scan.answers.size() << " addresses on port " << options.settings.port
              << ": " << found.size() << " answered";
  const std::size_t notTried = scan.Count(ScanAnswer::NotTried);
  if (notTried > 0)
    console.err << "; " << notTried << " could not be tried: " << scan.notTriedReason;
  console.err << std::endl;
  if (notTried > 0) return static_cast<int>(ExitStatus::ScanIncomplete);
  return static_cast<int>(found.empty() ? ExitStatus::CannotConnect : ExitStatus::Uploaded);
}

// Watches the stop requests (Ctrl-C, SIGTERM, SIGHUP) while one upload runs: the first aborts it,
// so that the record is written on every ending.
class SingleUploadWatch {
 public:
  SingleUploadWatch(engine::CUploadSocket& socket, AbortableSleeper& sleeper)
      : m_stops(platform::CountCtrlC()) {
    try {
      m_thread = std::thread([this, &socket, &sleeper] { Watch(socket, sleeper); });
    } catch (const std::system_error&) {
      // No thread to be had (a process limit): the upload runs unwatched, and a stop request
      // takes effect when it ends.
    }
  }
  ~SingleUploadWatch() {
    {
      std::lock_guard lock(m_mutex);
      m_done = true;
    }
    m_woken.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }
  bool Stopped() const { return m_stops.load() > 0; }

 private:
  void Watch(engine::CUploadSocket& socket, AbortableSleeper& sleeper) {
    std::unique_lock lock(m_mutex);
    while (!m_done) {
      if (m_stops.load() > 0) {
        socket.Interrupt();
        sleeper.Abort();
        return;
      }
      m_woken.wait_for(lock, std::chrono::milliseconds(20));
    }
  }

  const std::atomic<int>& m_stops;
  std::mutex m_mutex;
  std::condition_variable m_woken;
  bool m_done = false;
  std::thread m_thread;
};

UploadEvents SingleUploadEvents(const CameraJob& job, const CliOptions& options, Console& console) {
  UploadEvents events;
  events.prepared = [&job, &options, &console](const FileImage& image) {
    // A connect to an unreachable camera can wait for the system's time-out: say what is going on.
    if (console.errIsTerminal)
      console.err << "uploading " << job.path << " to " << job.ip << ":" << options.settings.port
                  << std::endl;
    // Known already when it had to be checked; otherwise once the frame is out.
    if (!options.settings.expectedSha256.empty())
      console.err << "file sha256: " << image.Sha256() << std::endl;
  };
  events.connecting = [&console](int attempt) {
    if (attempt > 1) console.err << "connecting again, attempt " << attempt << std::endl;
  };
  return events;
}

int RunSingle(const CliOptions& options, Console& console) {
  const CameraJob job = SingleJob(options);
  std::unique_ptr<platform::ProgressSink> progress;
  if (console.errIsTerminal)
    progress = std::make_unique<TerminalProgressSink>(console.err);
  else
    progress = std::make_unique<LineProgressSink>(console.err);
  engine::CUploadSocket socket(options.settings.makeSocket(), SocketOptionsFor(options.settings));
  AbortableSleeper sleeper;
  StreamMessageSink messages(console.err);
  ImageStore images({job});
  CameraRecord record;
  bool stopped = false;
  {
    SingleUploadWatch watch(socket, sleeper);
    record = UploadCamera(job, options.settings, images, socket, *progress, messages, sleeper,
                          SingleUploadEvents(job, options, console));
    stopped = watch.Stopped();
  }
  progress.reset();  // ends a live bar before anything else is printed
  if (stopped && record.outcome != CameraOutcome::Delivered &&
      record.outcome != CameraOutcome::RefusedFile) {
    record.outcome = record.outcome == CameraOutcome::ConnectFailed ? CameraOutcome::NotStarted
                                                                    : CameraOutcome::Lost;
    record.detail = "aborted: the upload was stopped";
  }
  if (options.settings.expectedSha256.empty() && !record.fileSha256.empty())
    console.err << "file sha256: " << record.fileSha256 << std::endl;
  if (!record.detail.empty()) console.err << record.detail << std::endl;
  const int status = Reported({record}, console);
  if (!stopped || status == static_cast<int>(ExitStatus::ReportUnwritten)) return status;
  const int signal = platform::EndingSignal();
  return signal != 0 ? 128 + signal : static_cast<int>(ExitStatus::Interrupted);
}

int RunCameraLists(const CliOptions& options, Console& console) {
  auto read = options.batchPath.empty() ? ReadFailedFromReport(options.retryPath)
                                        : ReadBatchFile(options.batchPath);
  const std::string& source = options.batchPath.empty() ? options.retryPath : options.batchPath;
  if (const auto* error = std::get_if<ListError>(&read)) {
    console.err << "tessaro-cli: " << source << ": " << error->text
                << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  const auto& jobs = std::get<std::vector<CameraJob>>(read);
  std::vector<std::string> files;
  for (const CameraJob& job : jobs) files.push_back(job.path);
  if (const std::string overwrite = OutputOverInput(options, files); !overwrite.empty()) {
    console.err << "tessaro-cli: " << overwrite << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  if (!CreateOutputs(options, console)) return static_cast<int>(ExitStatus::ReportUnwritten);
  if (!options.retryPath.empty()) console.source = AbsolutePath(options.retryPath);
  if (jobs.empty()) {
    console.err << "nothing to run again: every camera in " << options.retryPath << " was delivered"
                << std::endl;
    // The report of an empty run still says what was asked and that nothing was left.
    return Reported({}, console);
  }
  return RunFleetCommand(options, jobs, console);
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  CLI::App app{Description(), "tessaro-cli"};
  app.footer(Footer());
  app.set_version_flag("--version", std::string("tessaro-cli ") + TESSARO_FILE_VERSION,
                       "print the version and exit");
  CliOptions options;
  AddFleetOptions(app, options, AddCameraOptions(app, options));
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return static_cast<int>(ExitStatus::Uploaded);
  } catch (const CLI::CallForVersion&) {
    out << app.version() << "\n";
    return static_cast<int>(ExitStatus::Uploaded);
  } catch (const CLI::ParseError& error) {
    err << "tessaro-cli: " << error.what() << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  options.parallelGiven = app.count("--jobs") > 0;
  options.connectTimeoutGiven = app.count("--connect-timeout") > 0;
  if (const std::string problem = UsageProblem(options); !problem.empty()) {
    err << "tessaro-cli: " << problem << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  ApplyTimes(options);
  platform::RaiseOpenFileLimit();
  Console console{.out = out,
                  .err = err,
                  .errIsTerminal = errIsTerminal,
                  .report = {},
                  .frame = {},
                  .source = {}};
  if (!options.scanRange.empty()) return RunScan(options, console);
  const std::string overwrite =
      OutputOverInput(options, {options.firmwarePath, options.batchPath, options.retryPath});
  if (!overwrite.empty()) {
    err << "tessaro-cli: " << overwrite << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  if (options.Fleet()) return RunCameraLists(options, console);
  if (!CreateOutputs(options, console)) return static_cast<int>(ExitStatus::ReportUnwritten);
  if (options.dryRun) return RunDryRun(options, console);
  if (options.probe) return RunProbe(options, console);
  return RunSingle(options, console);
}

}  // namespace tessaro::cli
