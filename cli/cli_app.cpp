#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <memory>
#include <sstream>

#include "cli/batch_run.h"
#include "cli/camera_upload.h"
#include "cli/cli_sinks.h"
#include "cli/prepared_image.h"
#include "cli/report.h"
#include "engine/load_sequence.h"
#include "platform/ctrl_c.h"

namespace tessaro::cli {

namespace {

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
          "first line\nis exactly that header, a line starting with # is a comment, a field may "
          "be \"quoted\", and a\nrelative file is taken from the CSV's folder. Each camera is "
          "one full upload on its own\nconnection, --jobs at once. A malformed line, or the same "
          "address twice, refuses the whole\nbatch before anything is sent. Ctrl-C starts no "
          "further camera and lets the running ones\nfinish; Ctrl-C again aborts them.\n\n"
          "The --report file is JSON, one entry per camera, whose outcome is one of:\n"
          "  delivered       every byte acknowledged (or written, where the system cannot tell)\n"
          "  connect-failed  no connection was made; nothing was sent\n"
          "  refused-file    file or channel refused, or not the --expect-sha256 file; nothing "
          "sent\n"
          "  lost            the connection failed or was aborted part-way; never re-sent by "
          "itself\n"
          "  not-started     the batch was stopped before this camera's turn\n\n"
          "Exit status:\n"
          "  0  every byte of every frame was acknowledged by the camera's TCP (or written, where\n"
          "     the system cannot tell, and a note says so)\n"
          "  2  usage error, or a malformed batch or report file\n"
          "  3  could not connect to the camera\n"
          "  4  channel or firmware file refused or unreadable, or not the --expect-sha256 file\n"
          "  5  connection lost, the camera stopped taking bytes, or bytes never acknowledged\n"
          "  6  the --report file could not be written\n"
          "130  a batch stopped by Ctrl-C before every camera had its turn\n"
          "A batch exits with the highest status among its cameras.\n";
  return text.str();
}

ExitStatus StatusOf(CameraOutcome outcome) {
  switch (outcome) {
    case CameraOutcome::Delivered:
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

bool Report(const std::string& path, const std::vector<CameraRecord>& records,
            std::chrono::system_clock::time_point started, std::ostream& err) {
  if (path.empty()) return true;
  std::string error;
  if (!WriteReport(path, ReportJson(records, started, std::chrono::system_clock::now()), error)) {
    err << "error: " << error << std::endl;
    return false;
  }
  return true;
}

}  // namespace

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal) {
  CLI::App app{Description(), "tessaro-cli"};
  app.footer(Footer());
  std::string ip;
  std::string channelText = "1";
  std::string firmwarePath;
  UploadSettings settings;
  double stallSeconds = std::chrono::duration<double>(engine::UPLOAD_SOCKET_TIMEOUT).count();
  auto* ipOption =
      app.add_option("--ip", ip, "camera IPv4 address, A.B.C.D (required unless --dry-run)")
          ->check(CLI::Validator(
              [](std::string& text) {
                return platform::ParseDottedQuad(text) ? std::string()
                                                       : "not a dotted-quad IPv4 address: " + text;
              },
              "A.B.C.D"));
  auto* channelOption =
      app.add_option("--channel", channelText, "channel text, read as hexadecimal")
          ->capture_default_str();
  app.add_option("--port", settings.port, "camera TCP port (for tests against a stand-in)")
      ->capture_default_str()
      ->check(CLI::Range(1, 65535));
  app.add_option("--stall-timeout", stallSeconds,
                 "fail once the camera has taken or acknowledged no byte for this many seconds")
      ->capture_default_str()
      ->check(CLI::Range(0.001, 86400.0));
  double connectSeconds = 0;
  app.add_option("--connect-timeout", connectSeconds,
                 "give up on a camera that has not answered the connect within this many seconds "
                 "(default: the system's time-out)")
      ->check(CLI::Range(0.001, 86400.0));
  std::string sendBuffer = "auto";
  app.add_option("--send-buffer", sendBuffer,
                 "SO_SNDBUF in bytes, or auto for the system's own autotuned buffer, which keeps a "
                 "link with latency full; 10240 is what the dialog uses")
      ->capture_default_str()
      ->check(CLI::Validator(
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
          "BYTES|auto"));
  bool dryRun = false;
  std::string framePath;
  auto* dryRunOption = app.add_flag(
      "--dry-run", dryRun, "build the frame as an upload would and show it; connect to nothing");
  auto* outOption =
      app.add_option("--out", framePath, "with --dry-run: write the frame to this file")
          ->type_name("FRAME.bin");
  app.add_option("--expect-sha256", settings.expectedSha256,
                 "refuse the file, before connecting, unless its SHA-256 is this (hex); in a "
                 "batch, every camera's file")
      ->type_name("HEX");
  std::string batchPath, retryPath, reportPath;
  int parallel = 4;
  auto* batchOption =
      app.add_option("--batch", batchPath, "upload to every camera of this CSV file (see below)")
          ->type_name("FLEET.csv");
  auto* retryFailedOption =
      app.add_option("--retry-failed", retryPath,
                     "run again exactly the cameras of this --report file that were not delivered")
          ->type_name("REPORT.json");
  auto* jobsOption = app.add_option("--jobs", parallel, "with a batch: cameras uploaded at once")
                         ->capture_default_str()
                         ->check(CLI::Range(1, 256));
  app.add_option("--report", reportPath, "write what became of each camera to this JSON file")
      ->type_name("FILE.json");
  app.add_option("--retry", settings.retries,
                 "connect again up to this many times when the connect fails (nothing was sent); "
                 "a connection lost part-way is never sent again")
      ->capture_default_str()
      ->check(CLI::Range(0, 100));
  auto* fileOption =
      app.add_option("FILE", firmwarePath, "firmware file; its path carries the model marker");
  for (CLI::Option* fleet : {batchOption, retryFailedOption}) {
    for (CLI::Option* single : {ipOption, channelOption, fileOption, dryRunOption, outOption})
      fleet->excludes(single);
  }
  batchOption->excludes(retryFailedOption);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return static_cast<int>(ExitStatus::Uploaded);
  } catch (const CLI::ParseError& error) {
    err << "tessaro-cli: " << error.what() << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  }
  auto usage = [&](const std::string& text) {
    err << "tessaro-cli: " << text << "\nRun with --help for more information.\n";
    return static_cast<int>(ExitStatus::Usage);
  };
  const bool fleet = !batchPath.empty() || !retryPath.empty();
  if (!fleet && firmwarePath.empty()) return usage("FILE, --batch or --retry-failed is required");
  if (!fleet && !dryRun && ip.empty()) return usage("--ip is required");
  if (!framePath.empty() && !dryRun) return usage("--out needs --dry-run");
  if (jobsOption->count() > 0 && !fleet) return usage("--jobs needs --batch or --retry-failed");
  settings.stallTimeout =
      std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(stallSeconds));
  settings.connectTimeout =
      std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(connectSeconds));
  if (sendBuffer != "auto") settings.sendBufferSize = std::stoi(sendBuffer);
  const auto started = std::chrono::system_clock::now();

  if (fleet) {
    auto read = batchPath.empty() ? ReadFailedFromReport(retryPath) : ReadBatchFile(batchPath);
    if (const auto* error = std::get_if<BatchError>(&read))
      return usage((batchPath.empty() ? retryPath : batchPath) + ": " + error->text);
    const auto& jobs = std::get<std::vector<CameraJob>>(read);
    if (jobs.empty()) {
      err << "nothing to run again: every camera in " << retryPath << " was delivered" << std::endl;
      return static_cast<int>(ExitStatus::Uploaded);
    }
    BatchBoard board(err, errIsTerminal, jobs);
    const std::vector<CameraRecord> records =
        RunBatch(jobs, settings, parallel, board, platform::CountCtrlC());
    err << BatchSummary(records) << std::endl;
    if (!Report(reportPath, records, started, err))
      return static_cast<int>(std::max(StatusOf(records), ExitStatus::ReportUnwritten));
    if (!reportPath.empty()) err << "report: " << reportPath << std::endl;
    return static_cast<int>(StatusOf(records));
  }

  StreamMessageSink messages(err);
  if (dryRun) {
    // Built and hashed as an upload would; nothing is connected.
    std::optional<PreparedImage> prepared = PrepareImage(channelText, firmwarePath, messages);
    if (!prepared) return static_cast<int>(ExitStatus::FileRefused);
    const std::string refusal = ChecksumRefusal(*prepared, firmwarePath, settings.expectedSha256);
    if (!refusal.empty()) {
      err << refusal << std::endl;
      return static_cast<int>(ExitStatus::FileRefused);
    }
    PrintFrameSummary(*prepared, out);
    if (!framePath.empty() && !WriteFrame(*prepared, framePath, err))
      return static_cast<int>(ExitStatus::FileRefused);
    return static_cast<int>(ExitStatus::Uploaded);
  }

  const CameraJob job{.ip = ip,
                      .address = *platform::ParseDottedQuad(ip),
                      .channelText = channelText,
                      .path = firmwarePath,
                      .line = 0};
  std::unique_ptr<platform::ProgressSink> progress;
  if (errIsTerminal)
    progress = std::make_unique<TerminalProgressSink>(err);
  else
    progress = std::make_unique<LineProgressSink>(err);
  engine::CUploadSocket socket(platform::MakeSystemSocket(), SocketOptionsFor(settings));
  platform::SystemSleeper sleeper;
  UploadEvents events;
  events.prepared = [&](const PreparedImage& prepared) {
    // A connect to an unreachable camera can wait for the system's time-out: say what is going on.
    if (errIsTerminal)
      err << "uploading " << firmwarePath << " to " << ip << ":" << settings.port << std::endl;
    err << "file sha256: " << prepared.fileSha256 << std::endl;
  };
  events.connecting = [&](int attempt) {
    if (attempt > 1) err << "connecting again, attempt " << attempt << std::endl;
  };
  CameraRecord record = UploadCamera(job, settings, socket, *progress, messages, sleeper, events);
  progress.reset();  // ends a live bar before anything else is printed
  if (!record.detail.empty()) err << record.detail << std::endl;
  if (!Report(reportPath, {record}, started, err))
    return static_cast<int>(std::max(StatusOf(record.outcome), ExitStatus::ReportUnwritten));
  return static_cast<int>(StatusOf(record.outcome));
}

}  // namespace tessaro::cli
