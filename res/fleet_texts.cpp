/*
 * Holds every English and Korean text of the fleet window in one constant table, handed out whole
 * by FleetTexts. The entries follow the order of FleetTextId from IDS_FLEET_TITLE to
 * IDS_PROGRESS_LEFT, so the entry at index i has id 2000 + i. The 80 is the number of entries: a
 * text added without raising it fails to compile, and a size above the count leaves trailing
 * entries with id 0 and null texts. Placeholders are numbered, so a translation may reorder them:
 * IDS_SUMMARY_PART puts the count first in English and last in Korean.
 */
#include "res/fleet_texts.h"

#include <array>

namespace tessaro::res {

namespace {

// The Korean texts are those of the Qt fleet window's translation. A file filter is a list of
// name and pattern pairs, separated by '|', which the window turns into the NULs Windows wants.
constexpr std::array<FleetText, 80> kTexts{{
    {IDS_FLEET_TITLE, "Tessaro fleet", "Tessaro 다중 카메라"},
    {IDS_FLEET_TITLE_RUNNING, "Tessaro fleet (running)", "Tessaro 다중 카메라 (실행 중)"},
    {IDS_MENU_FILE, "&File", "파일(&F)"},
    {IDS_MENU_CAMERAS, "&Cameras", "카메라(&C)"},
    {IDS_MENU_RUN, "&Run", "실행(&R)"},
    {IDS_ACTION_OPEN_CSV, "&Open CSV...\tCtrl+O", "CSV 열기(&O)...\tCtrl+O"},
    {IDS_ACTION_SAVE_CSV, "Save CS&V...\tCtrl+Shift+S", "CSV 저장(&V)...\tCtrl+Shift+S"},
    {IDS_ACTION_SAVE_REPORT, "Save &report...\tCtrl+S", "보고서 저장(&R)...\tCtrl+S"},
    {IDS_ACTION_QUIT, "&Quit\tCtrl+Q", "끝내기(&Q)\tCtrl+Q"},
    {IDS_ACTION_ADD_CAMERA, "&Add camera...\tIns", "카메라 추가(&A)...\tIns"},
    {IDS_ACTION_REMOVE, "&Remove\tDel", "제거(&R)\tDel"},
    {IDS_ACTION_SCAN, "S&can...", "검색(&C)..."},
    {IDS_ACTION_CHECK, "C&heck", "연결 확인(&H)"},
    {IDS_ACTION_DRY_RUN, "&Dry run", "모의 실행(&D)"},
    {IDS_ACTION_START, "&Start\tF5", "시작(&S)\tF5"},
    {IDS_ACTION_STOP, "S&top\tShift+F5", "중지(&T)\tShift+F5"},
    {IDS_ACTION_RETRY, "Retry &failed", "실패 재시도(&F)"},
    {IDS_COLUMN_ADDRESS, "IP address", "IP 주소"},
    {IDS_COLUMN_CHANNEL, "Channel", "채널"},
    {IDS_COLUMN_FILE, "File", "파일"},
    {IDS_COLUMN_STATE, "State", "상태"},
    {IDS_COLUMN_ACKNOWLEDGED, "Acknowledged", "확인된 전송"},
    {IDS_COLUMN_RATE, "MB/s", "MB/s"},
    {IDS_COLUMN_ATTEMPTS, "Attempts", "시도"},
    {IDS_COLUMN_MESSAGE, "Message", "메시지"},
    {IDS_STATE_QUEUED, "waiting", "대기"},
    {IDS_STATE_CONNECTING, "connecting", "연결 중"},
    {IDS_STATE_SENDING, "sending", "전송 중"},
    {IDS_STATE_PAUSE, "closing", "마무리 중"},
    {IDS_STATE_DELIVERED, "delivered", "전달됨"},
    {IDS_STATE_CONNECT_FAILED, "could not connect", "연결 실패"},
    {IDS_STATE_REFUSED_FILE, "file refused", "파일 거부"},
    {IDS_STATE_LOST, "lost", "연결 끊김"},
    {IDS_STATE_NOT_STARTED, "not started", "시작 안 함"},
    {IDS_STATE_REACHABLE, "reachable", "연결 가능"},
    {IDS_FILTER_CSV, "Camera lists (*.csv)|*.csv", "카메라 목록 (*.csv)|*.csv"},
    {IDS_FILTER_REPORT, "Reports (*.json)|*.json", "보고서 (*.json)|*.json"},
    {IDS_OPEN_CSV, "Open CSV", "CSV 열기"},
    {IDS_SAVE_CSV, "Save CSV", "CSV 저장"},
    {IDS_SAVE_REPORT, "Save report", "보고서 저장"},
    {IDS_CANNOT_READ, "%1 cannot be read: %2", "%1 파일을 읽을 수 없습니다: %2"},
    {IDS_CANNOT_WRITE, "%1 cannot be written: %2", "%1 파일에 쓸 수 없습니다: %2"},
    {IDS_CAMERAS_FROM, "Cameras from %1: %2", "%1의 카메라: %2대"},
    {IDS_NO_CAMERA, "No camera to run.", "실행할 카메라가 없습니다."},
    {IDS_RUNNING, "Running; cameras in this run: %1", "실행 중: 카메라 %1대"},
    {IDS_STOPPING,
     "Stop: no further camera starts; the running ones finish. Stop again aborts them.",
     "중지: 더 이상 새 카메라를 시작하지 않고, 실행 중인 카메라는 끝까지 보냅니다. 한 번 더 "
     "중지하면 중단합니다."},
    {IDS_STOPPING_AGAIN, "Stop again: the running cameras are aborted.",
     "다시 중지: 실행 중인 카메라를 중단합니다."},
    {IDS_CLOSE_WHILE_RUNNING, "Cameras are still being sent to. Stop them and close the window?",
     "아직 카메라에 전송 중입니다. 중지하고 창을 닫을까요?"},
    {IDS_CANNOT_ADD, "The cameras cannot be added: %1", "카메라를 추가할 수 없습니다: %1"},
    {IDS_ADD_CAMERA, "Add camera", "카메라 추가"},
    {IDS_LABEL_ADDRESS, "Camera &address:", "카메라 주소(&A):"},
    {IDS_LABEL_CHANNEL, "&Channel:", "채널(&C):"},
    {IDS_LABEL_FILE, "&Firmware file:", "펌웨어 파일(&F):"},
    {IDS_BROWSE, "&Browse...", "찾아보기(&B)..."},
    {IDS_FIRMWARE_FILE, "Firmware file", "펌웨어 파일"},
    {IDS_FILTER_ALL, "All files (*.*)|*.*", "모든 파일 (*.*)|*.*"},
    {IDS_OK, "OK", "확인"},
    {IDS_CANCEL, "Cancel", "취소"},
    {IDS_SCAN, "Scan", "검색"},
    {IDS_LABEL_RANGE, "&Addresses (first-last):", "주소 범위(&A) (첫-끝):"},
    {IDS_SCANNING, "Scanning: %1 of %2 addresses", "검색 중: 주소 %2개 중 %1개"},
    {IDS_NO_SCAN, "No scan: %1", "검색하지 않습니다: %1"},
    {IDS_SCAN_ENDED, "Scan ended; cameras answering: %1", "검색 끝: 응답한 카메라 %1대"},
    {IDS_LABEL_JOBS, "&Jobs:", "동시 작업(&J):"},
    {IDS_LABEL_PORT, "&Port:", "포트(&P):"},
    {IDS_COLUMN_PORT, "Port", "포트"},
    {IDS_ASK_LOST,
     "The connection to %1 failed while the frame was going out: the camera may hold part of it. "
     "Send the whole frame again?",
     "%1: 프레임을 보내는 중에 연결이 끊겨 카메라에 일부만 들어갔을 수 있습니다. 프레임 전체를 "
     "다시 보낼까요?"},
    {IDS_ASK_UNSAVED,
     "The report of this window's runs was not saved; a copy is kept in %1. Close anyway?",
     "이 창의 실행 보고서를 저장하지 않았습니다. 사본은 %1에 있습니다. 그래도 닫을까요?"},
    {IDS_LEFT_RUN,
     "A fleet window ended during a run; its journal is %1.\n%2\n\nYes: retry those not "
     "delivered. No: save its report. Cancel: put it away.",
     "실행 중에 끝난 창이 있습니다. 기록 파일: %1\n%2\n\n예: 전달되지 않은 카메라에 다시 "
     "보냅니다. 아니요: 보고서를 저장합니다. 취소: 치워 둡니다."},
    {IDS_LEFT_RUN_COUNTS, "Delivered: %1; not delivered: %2.", "전달됨: %1대, 전달 안 됨: %2대."},
    {IDS_REPORT_WHEN_ENDED, "The report goes to %1 when the run ends.",
     "실행이 끝나면 보고서를 %1에 저장합니다."},
    {IDS_NO_RECORD, "no record of this run was kept: %1", "이 실행의 기록을 남기지 못했습니다: %1"},
    {IDS_SETTINGS_REFUSED, "The settings cannot be used: %1", "이 설정은 쓸 수 없습니다: %1"},
    {IDS_STATE_FRAME_BUILT, "frame built", "프레임 생성됨"},
    {IDS_SUMMARY, "%1 cameras: %2", "카메라 %1대: %2"},
    {IDS_SUMMARY_PART, "%1 %2", "%2 %1대"},
    {IDS_PROGRESS_CAMERAS, "%1/%2 cameras done", "%2대 중 %1대 완료"},
    {IDS_PROGRESS_BYTES, "%1 of %2 MB", "%2 MB 중 %1 MB"},
    {IDS_PROGRESS_RATE, "%1 MB/s", "%1 MB/s"},
    {IDS_PROGRESS_LEFT, "about %1 left", "약 %1 남음"},
}};

}  // namespace

// The span views the static table itself, so it stays valid for the whole program and copies no
// text; for ids from IDS_FLEET_TITLE to IDS_PROGRESS_LEFT, id - IDS_FLEET_TITLE is the index of
// the entry.
std::span<const FleetText> FleetTexts() { return kTexts; }

}  // namespace tessaro::res
