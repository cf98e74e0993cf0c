/*
 * Description and Footer compose the text around the option list with string streams, inserting
 * protocol constants, the model marker table, the outcome table and the exit status table as the
 * text is built. Wrapped re-flows each table meaning so that its continuation lines start under
 * the first word of the meaning. OutcomeList and ExitStatusList each print one table, with a
 * prefix whose width equals the indent they pass to Wrapped, so both lists line up.
 */
#include "cli/cli_help.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "cli/cli_app.h"
#include "engine/protocol.h"
#include "fleet/report.h"
#include "fleet/scan.h"

namespace tessaro::cli {

namespace {

using namespace fleet;

// For example, 16 becomes "0x10"; the stream is local, so the hex flag never reaches other output.
std::string Hex(unsigned value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

}  // namespace

std::string Description() {
  std::ostringstream text;
  text << "Uploads one firmware file to a network camera, as the Tessaro dialog does: connects to\n"
          "the camera on TCP port "
       << engine::UPLOAD_PORT
       << ", recognises the camera model from a marker in the file's path\n(";
  // Markers are joined with ", ", each followed by its code; unsigned{} makes the code print as a
  // number even if it is held in a character-sized type.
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

namespace {

// Wraps `text` at `width`, every line after the first indented by `indent`.
std::string Wrapped(const std::string& text, std::size_t indent, std::size_t width = 92) {
  // Words are split on whitespace, so the text's own spacing and line breaks are not kept.
  std::string out, line;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // A break comes before a word that would carry the line past width, the indent counted on
    // every line, the first included, since the caller's prefix is as wide as the indent. For
    // example, with indent 5, an 80-character line and a 7-character word, 5 + 80 + 1 + 7 = 93 >
    // 92, so the word starts a new line. A first word is always placed, so a word longer than
    // width stands alone, unbroken.
    if (!line.empty() && indent + line.size() + 1 + word.size() > width) {
      out += line + "\n" + std::string(indent, ' ');
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // An empty text gives just "\n".
  return out + line + "\n";
}

std::string OutcomeList() {
  std::string text;
  for (const OutcomeInfo& info : Outcomes()) {
    char name[24];
    // Two spaces, the name padded to 15 and one space make 18 characters, the indent passed to
    // Wrapped.
    std::snprintf(name, sizeof name, "  %-15s ", info.name);
    text += name + Wrapped(info.meaning, 18);
  }
  return text;
}

std::string ExitStatusList() {
  std::string text;
  for (const ExitStatusInfo& info : EXIT_STATUSES) {
    char status[16];
    // The status right-aligned in three places and two spaces make 5 characters, the indent below;
    // 2 prints as "  2  ", 130 as "130  ".
    std::snprintf(status, sizeof status, "%3d  ", static_cast<int>(info.status));
    text += status + Wrapped(info.meaning, 5);
  }
  return text;
}

}  // namespace

std::string Footer() {
  std::ostringstream text;
  // The pause length, scan limits and scan time-out are inserted from their constants, so the
  // prose follows any change to them.
  text << "The channel is read as hexadecimal, as the camera expects: \"10\" travels as 0x10, "
          "\"32\" as\n0x32, \"a\" as 0x0A; only the low byte is sent.\n\n"
          "Progress goes to stderr: a live bar on a terminal, otherwise one \"progress: N%\" line "
          "per\nnew position; with --send-buffer auto it counts the bytes the camera "
          "acknowledged.\nEvery upload ends with a "
       << engine::LOAD_END_PAUSE.count()
       << " ms pause before the connection is closed; when the camera\nhas not acknowledged "
          "every byte by then, tessaro-cli waits on until none has come for\nthe stall "
          "time-out.\n\n"
          "A batch (--batch FLEET.csv) has one camera per line, ip,channel,file or\n"
          "ip,channel,file,port (a camera behind port forwarding; without a port, the camera is\n"
          "on --port); an optional first line is that header (in any case), a line starting with\n"
          "# is a comment, a field may be \"quoted\", and a relative file is taken from the CSV's\n"
          "folder (from the working folder when the batch comes from a pipe). Each camera is one\n"
          "full upload on its own connection, --jobs at once. A malformed line, or the same\n"
          "address and port twice, refuses the whole batch before anything is sent.\n"
          "Ctrl-C starts no further camera and lets the running ones finish; Ctrl-C again\n"
          "aborts them.\n\n"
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
  // The exit status list is printed in the table's own order, not sorted by number.
  return text.str();
}

}  // namespace tessaro::cli
