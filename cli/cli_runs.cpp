#include "cli/cli_runs.h"

#include <condition_variable>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <tuple>

#include "cli/batch_board.h"
#include "cli/cli_sinks.h"
#include "engine/channel.h"
#include "fleet/fleet_run.h"
#include "fleet/journal.h"
#include "fleet/scan.h"
#include "fleet/send_rate.h"
#include "platform/ctrl_c.h"
#include "platform/output_file.h"

namespace tessaro::cli {

namespace {

using namespace fleet;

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

// A batch is as good as its worst camera; a batch stopped by Ctrl-C says so above all, and one that
// halted itself says that its cameras not started were left by its own rules.
ExitStatus StatusOf(const std::vector<CameraRecord>& records, bool halted = false) {
  ExitStatus worst = ExitStatus::Uploaded;
  for (const CameraRecord& record : records) {
    ExitStatus status = StatusOf(record.outcome);
    if (halted && status == ExitStatus::Interrupted && platform::CountCtrlC().load() == 0)
      status = ExitStatus::Halted;
    worst = std::max(worst, status);
  }
  return worst;
}

// What a dry run shows a person: the frame as the record has it.
void PrintFrameSummary(const CameraRecord& record, std::ostream& out) {
  out << "model code:   " << record.modelCode.value_or(0) << "\n"
      << "channel byte: 0x" << std::hex << std::setw(2) << std::setfill('0')
      << record.channelByte.value_or(0) << std::dec << std::setfill(' ') << "\n"
      << "frame length: " << record.frameBytes << " bytes\n"
      << "file sha256:  " << record.fileSha256 << "\n"
      << "frame sha256: " << record.frameSha256 << "\n";
}

// A scan's answers as records, one per address: those that answered `reachable`, with the
// channel and file given, the rest `connect-failed`, or `not-started` when they could not be
// tried.
std::vector<CameraRecord> ScanRecords(const ScanResult& scan, const CliOptions& options,
                                      const std::string& file) {
  std::vector<CameraRecord> records;
  for (std::size_t i = 0; i < scan.answers.size(); ++i) {
    CameraRecord record;
    record.job = {.ip = platform::FormatDottedQuad(scan.range.At(i)),
                  .address = scan.range.At(i),
                  .channelText = options.channelText,
                  .path = file,
                  .port = options.settings.port,
                  .line = static_cast<int>(i + 1)};
    record.started = record.finished = std::chrono::system_clock::now();
    record.attempts = 1;
    switch (scan.answers[i]) {
      case ScanAnswer::Answered:
        record.outcome = CameraOutcome::Reachable;
        break;
      case ScanAnswer::NoAnswer:
        record.outcome = CameraOutcome::ConnectFailed;
        record.detail =
            Said(DetailKind::Error, "no answer on port " + std::to_string(options.settings.port));
        break;
      case ScanAnswer::NotTried:
      case ScanAnswer::Stopped:
        record.outcome = CameraOutcome::NotStarted;
        record.attempts = 0;
        record.detail = Said(DetailKind::NotStarted, scan.notTriedReason);
        break;
    }
    records.push_back(std::move(record));
  }
  return records;
}

std::string AbsolutePath(const std::string& utf8Path) {
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  std::error_code error;
  if (utf8Path.empty() || path.is_absolute()) return utf8Path;
  const std::u8string absolute = std::filesystem::absolute(path, error).u8string();
  return error ? utf8Path : std::string(absolute.begin(), absolute.end());
}

// The exit status of records whose report, when asked for, has been written. The record is kept
// for --json too: printed even when the report could not be written, so that nothing is lost.
int Reported(std::vector<CameraRecord> records, Console& console) {
  const bool halted = console.halt.has_value();
  if (!console.report && !console.json) return static_cast<int>(StatusOf(records, halted));
  // Absolute, so that --retry-failed finds the files from any folder.
  for (CameraRecord& record : records) record.job.path = AbsolutePath(record.job.path);
  std::string json = ReportJson(records, console.started, std::chrono::system_clock::now(),
                                console.source, console.halt ? console.halt->reason : std::string(),
                                console.halt ? std::optional(console.halt->at) : std::nullopt);
  const platform::Done written =
      console.report ? WriteReport(*console.report, json) : platform::Done();
  if (console.json) console.record = std::move(json);
  if (!written) {
    console.err << "error: " << written.Why().text << std::endl;
    return static_cast<int>(ExitStatus::ReportUnwritten);
  }
  return static_cast<int>(StatusOf(records, halted));
}

// An output that is one of the inputs would destroy it: refused before anything is read or sent.
std::optional<CommandError> OutputOverInput(const CliOptions& options,
                                            const std::vector<std::string>& inputs) {
  const std::string journal =
      options.reportPath.empty() ? std::string() : Journal::PathFor(options.reportPath);
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--report", &options.reportPath}, {"--out", &options.framePath}, {"--report", &journal}};
  for (const auto& [option, output] : outputs)
    if (platform::Done free = fleet::CheckOutput(*output, inputs); !free)
      return CommandError{option, *output, free.Why().text};
  if (!options.reportPath.empty() && platform::SameFile(options.reportPath, options.framePath))
    return CommandError{"--out", options.framePath, "--report and --out name the same file"};
  return std::nullopt;
}

// Creates the outputs' temporary files, so that a destination that cannot be written is known
// before the first connect; false, with the reason told, when one cannot.
bool CreateOutputs(const CliOptions& options, Console& console) {
  const std::tuple<const char*, const std::string*, std::optional<platform::OutputFile>*>
      outputs[] = {{"--report", &options.reportPath, &console.report},
                   {"--out", &options.framePath, &console.frame}};
  for (const auto& [option, path, file] : outputs) {
    if (path->empty()) continue;
    platform::Result<platform::OutputFile> created = platform::OutputFile::Create(*path);
    if (!created) {
      Fail(console, ExitStatus::ReportUnwritten, {option, *path, created.Why().text});
      return false;
    }
    file->emplace(std::move(*created));
  }
  return true;
}

// What the operator is told when the journal stopped being written: what the record knows, and
// what it does not.
void TellJournalFailure(const std::string& failure, const Journal& journal, bool reportWritten,
                        const std::vector<CameraRecord>& records, unsigned runPort,
                        Console& console) {
  console.err << "error: " << failure << "; no further camera was started" << std::endl;
  if (reportWritten) {
    console.err << "the report holds every camera's outcome" << std::endl;
    return;
  }
  // Neither record is whole: the camera lines above and this list are all there is.
  std::string delivered;
  for (const CameraRecord& record : records)
    if (record.outcome == CameraOutcome::Delivered) {
      delivered += ' ';
      delivered += CameraName(record.job, runPort);
    }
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
  if (console.report && !options.dryRun) {
    auto begun = Journal::Begin(options.reportPath, jobs);
    if (!begun) {
      // Another run's record is no fault of this machine's disk: the operator chooses again.
      const bool taken = begun.Why().kind == platform::ProblemKind::Busy;
      return Fail(console, taken ? ExitStatus::Usage : ExitStatus::ReportUnwritten,
                  {"--report", options.reportPath, begun.Why().text});
    }
    journal = std::move(*begun);
  }
  BatchBoard board(console.err, console.errIsTerminal, jobs, options.settings.port);
  std::optional<JournalingObserver> journaling;
  if (journal) journaling.emplace(board, *journal);
  FleetObserver* observer = &board;
  if (journaling) observer = &*journaling;
  const RunRules rules{.canary = options.canary,
                       .maxFailed = ParseFailureLimit(options.maxFailed, jobs.size())};
  std::optional<RunHalt> halted;
  const FleetTask task = options.dryRun  ? FleetTask::DryRun
                         : options.probe ? FleetTask::Probe
                                         : FleetTask::Upload;
  const std::vector<CameraRecord> records =
      RunFleet(jobs, options.settings, task, options.parallel, *observer, platform::CountCtrlC(),
               rules, &halted);
  if (halted) console.halt = halted;
  board.End();
  console.err << FleetSummary(records) << std::endl;
  if (journal) journal->Flush();  // whole, in case the report cannot be written
  int status = Reported(records, console);
  const bool reportWritten = status != static_cast<int>(ExitStatus::ReportUnwritten);
  const std::optional<std::string> journalFailure = journal ? journal->Failure() : std::nullopt;
  // A journal that stopped at a failure, with no report beside it, is put where no resume takes it.
  if (journalFailure && !reportWritten) journal->SetAside();
  if (journal && reportWritten)
    journal->Remove();
  else if (journal && !journalFailure)
    console.err << "the journal " << journal->Path() << " keeps the record; --retry-failed takes it"
                << std::endl;
  if (journalFailure) {
    TellJournalFailure(*journalFailure, *journal, reportWritten, records, options.settings.port,
                       console);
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
          .port = std::nullopt,  // --port
          .line = 0};
}

// Built and hashed as an upload would; nothing is connected.
int RunDryRun(const CliOptions& options, Console& console) {
  const CameraJob job = SingleJob(options);
  ImageStore images({job});
  StreamMessageSink messages(console.err);
  const CameraRecord record = DryRunCamera(job, options.settings, images, messages);
  if (record.outcome == CameraOutcome::DryRun) {
    // On stdout for a person, unless stdout carries the JSON record.
    PrintFrameSummary(record, console.json ? console.err : console.out);
    const auto image = images.Acquire(job.path, messages);  // read already: shared, silent
    const auto payload = image->Payload(*engine::ParseChannelText(job.channelText));
    if (console.frame)
      if (const platform::Done written = WriteFrame(payload, *console.frame); !written)
        return Fail(console, ExitStatus::ReportUnwritten,
                    {"--out", console.frame->Target(), written.Why().text});
  } else if (!record.detail.Empty()) {
    console.err << DetailLine(record.detail) << std::endl;
  }
  return Reported({record}, console);
}

int RunProbe(const CliOptions& options, Console& console) {
  engine::CUploadSocket socket(options.settings.makeSocket(), SocketOptionsFor(options.settings));
  const CameraRecord record = ProbeCamera(SingleJob(options), options.settings, socket);
  console.err << DetailLine(record.detail) << std::endl;
  return Reported({record}, console);
}

int RunScan(CliOptions options, Console& console) {
  const auto range = ParseAddressRange(options.scanRange);
  if (!range)
    return Fail(console, ExitStatus::Usage, {"--scan", options.scanRange, range.Why().text});
  // The batch is read later from its own folder, wherever it is saved: the file is named whole.
  const std::string file = AbsolutePath(options.firmwarePath);
  if (const platform::Done usable = CheckFileField(file); !usable && !file.empty())
    return Fail(console, ExitStatus::Usage, {"FILE", options.firmwarePath, usable.Why().text});
  if (!options.connectTimeoutGiven) options.settings.connectTimeout = SCAN_CONNECT_TIMEOUT;
  const ScanResult scan = ScanAddresses(*range, options.settings);
  const auto found = scan.With(ScanAnswer::Answered);
  std::vector<CameraJob> jobs;
  for (const auto& address : found)
    jobs.push_back({.ip = platform::FormatDottedQuad(address),
                    .channelText = options.channelText,
                    .path = file,
                    .port = options.settings.port});
  if (console.json)
    console.record = ReportJson(ScanRecords(scan, options, file), console.started,
                                std::chrono::system_clock::now());
  else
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
      m_woken.wait_for(lock, STOP_LOOK_INTERVAL);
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
  // A stop request ends the waits between connects, and the connects.
  events.mayRetry = [] { return platform::CountCtrlC().load() == 0; };
  return events;
}

int RunSingle(const CliOptions& given, Console& console) {
  CliOptions options = given;
  options.settings = WithSendRate(given.settings);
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
  if (stopped) MarkStopped(record, {DetailKind::Aborted, DetailText::UploadStopped, {}});
  if (options.settings.expectedSha256.empty() && !record.fileSha256.empty())
    console.err << "file sha256: " << record.fileSha256 << std::endl;
  if (!record.detail.Empty()) console.err << DetailLine(record.detail) << std::endl;
  const int status = Reported({record}, console);
  if (!stopped || status == static_cast<int>(ExitStatus::ReportUnwritten)) return status;
  const int signal = platform::EndingSignal();
  return signal != 0 ? 128 + signal : static_cast<int>(ExitStatus::Interrupted);
}

int RunCameraLists(const CliOptions& options, Console& console) {
  auto read = options.batchPath.empty() ? ReadFailedFromReport(options.retryPath)
                                        : ReadBatchFile(options.batchPath, options.settings.port);
  const std::string& source = options.batchPath.empty() ? options.retryPath : options.batchPath;
  if (!read)
    return Fail(console, ExitStatus::Usage,
                {options.batchPath.empty() ? "--retry-failed" : "--batch", source,
                 source + ": " + read.Why().text});
  const std::vector<CameraJob>& jobs = *read;
  // The journal or report resumed is this run's until it ends: a second resume of it is refused.
  // A dry run sends nothing and resumes nothing.
  std::optional<platform::JournalHold> hold;
  if (!options.retryPath.empty() && !options.dryRun &&
      !(hold = platform::JournalHold::Take(options.retryPath)))
    return Fail(console, ExitStatus::Usage,
                {"--retry-failed", source, source + ": another run is resuming it or writing it"});
  std::vector<std::string> files;
  for (const CameraJob& job : jobs) files.push_back(job.path);
  if (const auto overwrite = OutputOverInput(options, files))
    return Fail(console, ExitStatus::Usage, *overwrite);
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

int Fail(Console& console, ExitStatus status, CommandError error) {
  const bool usage = status == ExitStatus::Usage;
  const bool named = !error.option.empty() && !error.text.starts_with(error.option);
  console.err << (usage ? "tessaro-cli: " : "error: ")
              << (named && usage ? error.option + ": " : "") << error.text
              << (usage ? "\nRun with --help for more information." : "") << std::endl;
  console.failure = std::move(error);
  return static_cast<int>(status);
}

int RunCommand(const CliOptions& options, Console& console) {
  if (!options.scanRange.empty()) return RunScan(options, console);
  if (const auto overwrite =
          OutputOverInput(options, {options.firmwarePath, options.batchPath, options.retryPath}))
    return Fail(console, ExitStatus::Usage, *overwrite);
  if (options.Fleet()) return RunCameraLists(options, console);
  // One camera keeps no journal, but never writes a report a batch holds or left.
  if (!options.reportPath.empty())
    if (const platform::Done free = Journal::CheckFree(options.reportPath); !free)
      return Fail(console, ExitStatus::Usage, {"--report", options.reportPath, free.Why().text});
  if (!CreateOutputs(options, console)) return static_cast<int>(ExitStatus::ReportUnwritten);
  if (options.dryRun) return RunDryRun(options, console);
  if (options.probe) return RunProbe(options, console);
  return RunSingle(options, console);
}

}  // namespace tessaro::cli
