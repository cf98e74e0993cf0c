<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>tessaro::ui::AddCameraDialog</name>
    <message>
        <source>Add camera</source>
        <translation>카메라 추가</translation>
    </message>
    <message>
        <source>Camera &amp;address:</source>
        <translation>카메라 주소(&amp;A):</translation>
    </message>
    <message>
        <source>the run&apos;s</source>
        <translation>실행 포트</translation>
    </message>
    <message>
        <source>Own p&amp;ort:</source>
        <translation>자기 포트(&amp;O):</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::FleetTableModel</name>
    <message>
        <source>IP address</source>
        <translation>IP 주소</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>채널</translation>
    </message>
    <message>
        <source>File</source>
        <translation>파일</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>모델</translation>
    </message>
    <message>
        <source>SHA-256</source>
        <translation>SHA-256</translation>
    </message>
    <message>
        <source>State</source>
        <translation>상태</translation>
    </message>
    <message>
        <source>Acknowledged</source>
        <translation>확인된 전송</translation>
    </message>
    <message>
        <source>MB/s</source>
        <translation>MB/s</translation>
    </message>
    <message>
        <source>Attempts</source>
        <translation>시도</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>메시지</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>포트</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::FleetTargetFields</name>
    <message>
        <source>&amp;Channel:</source>
        <translation>채널(&amp;C):</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>찾아보기(&amp;B)...</translation>
    </message>
    <message>
        <source>&amp;Firmware file:</source>
        <translation>펌웨어 파일(&amp;F):</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>펌웨어 파일</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>모든 파일 (*)</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::FleetWindow</name>
    <message>
        <source>Tessaro fleet</source>
        <translation>Tessaro 다중 카메라</translation>
    </message>
    <message>
        <source>Scanning: %1 of %2 addresses</source>
        <translation>검색 중: 주소 %2개 중 %1개</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>%1 파일을 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>Cameras from %1: %2</source>
        <translation>%1의 카메라: %2대</translation>
    </message>
    <message>
        <source>Open CSV</source>
        <translation>CSV 열기</translation>
    </message>
    <message>
        <source>Save CSV</source>
        <translation>CSV 저장</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>%1 파일에 쓸 수 없습니다: %2</translation>
    </message>
    <message>
        <source>The cameras cannot be added: %1</source>
        <translation>카메라를 추가할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>No scan: %1</source>
        <translation>검색하지 않습니다: %1</translation>
    </message>
    <message>
        <source>Scan ended; cameras answering: %1</source>
        <translation>검색 끝: 응답한 카메라 %1대</translation>
    </message>
    <message>
        <source>No camera to run.</source>
        <translation>실행할 카메라가 없습니다.</translation>
    </message>
    <message>
        <source>Tessaro fleet (running)</source>
        <translation>Tessaro 다중 카메라 (실행 중)</translation>
    </message>
    <message>
        <source>Running; cameras in this run: %1</source>
        <translation>실행 중: 카메라 %1대</translation>
    </message>
    <message>
        <source>Stop again: the running cameras are aborted.</source>
        <translation>다시 중지: 실행 중인 카메라를 중단합니다.</translation>
    </message>
    <message>
        <source>Stop: no further camera starts; the running ones finish. Stop again aborts them.</source>
        <translation>중지: 더 이상 새 카메라를 시작하지 않고, 실행 중인 카메라는 끝까지 보냅니다. 한 번 더 중지하면 중단합니다.</translation>
    </message>
    <message>
        <source>Save report</source>
        <translation>보고서 저장</translation>
    </message>
    <message>
        <source>Cameras are still being sent to. Stop them and close the window?</source>
        <translation>아직 카메라에 전송 중입니다. 중지하고 창을 닫을까요?</translation>
    </message>
    <message>
        <source>&amp;Add camera...</source>
        <translation>카메라 추가(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>제거(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Open CSV...</source>
        <translation>CSV 열기(&amp;O)...</translation>
    </message>
    <message>
        <source>Save CS&amp;V...</source>
        <translation>CSV 저장(&amp;V)...</translation>
    </message>
    <message>
        <source>S&amp;can...</source>
        <translation>검색(&amp;C)...</translation>
    </message>
    <message>
        <source>C&amp;heck</source>
        <translation>연결 확인(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Dry run</source>
        <translation>모의 실행(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>시작(&amp;S)</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>중지(&amp;T)</translation>
    </message>
    <message>
        <source>Retry &amp;failed</source>
        <translation>실패 재시도(&amp;F)</translation>
    </message>
    <message>
        <source>Save &amp;report...</source>
        <translation>보고서 저장(&amp;R)...</translation>
    </message>
    <message>
        <source>Recent &amp;lists</source>
        <translation>최근 목록(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>끝내기(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>파일(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Cameras</source>
        <translation>카메라(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Run</source>
        <translation>실행(&amp;R)</translation>
    </message>
    <message>
        <source>Fleet</source>
        <translation>다중 카메라</translation>
    </message>
    <message>
        <source>How many cameras are sent to at once</source>
        <translation>동시에 전송할 카메라 수</translation>
    </message>
    <message>
        <source>&amp;Jobs:</source>
        <translation>동시 작업(&amp;J):</translation>
    </message>
    <message>
        <source>The cameras&apos; TCP port, for those without a port of their own</source>
        <translation>자기 포트가 없는 카메라의 TCP 포트</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>포트(&amp;P):</translation>
    </message>
    <message>
        <source>Camera lists (*.csv)</source>
        <translation>카메라 목록 (*.csv)</translation>
    </message>
    <message>
        <source>Reports (*.json)</source>
        <translation>보고서 (*.json)</translation>
    </message>
    <message>
        <source>Runs keep no record of their own: %1</source>
        <translation>실행 기록을 남길 수 없습니다: %1</translation>
    </message>
    <message>
        <source>Max rate &quot;%1&quot; is no rate (bytes per second, k, M or G as powers of 1024)</source>
        <translation>최대 속도 &quot;%1&quot;은(는) 속도가 아닙니다 (초당 바이트, k·M·G는 1024의 거듭제곱)</translation>
    </message>
    <message>
        <source>The settings cannot be used: %1</source>
        <translation>이 설정은 쓸 수 없습니다: %1</translation>
    </message>
    <message>
        <source>The connection to %1 failed while the frame was going out: the camera may hold part of it. Send the whole frame again?</source>
        <translation>%1: 프레임을 보내는 중에 연결이 끊겨 카메라에 일부만 들어갔을 수 있습니다. 프레임 전체를 다시 보낼까요?</translation>
    </message>
    <message>
        <source>The report goes to %1 when the run ends.</source>
        <translation>실행이 끝나면 보고서를 %1에 저장합니다.</translation>
    </message>
    <message>
        <source>A fleet window ended during a run; its journal is %1.
%2 of its %3 cameras were delivered; %4 were not.</source>
        <translation>실행 중에 끝난 창이 있습니다. 기록 파일: %1
카메라 %3대 중 %2대에 전달했고 %4대에는 전달하지 못했습니다.</translation>
    </message>
    <message>
        <source>Retry those not delivered</source>
        <translation>전달 안 된 카메라에 다시 보내기</translation>
    </message>
    <message>
        <source>Save its report...</source>
        <translation>보고서 저장...</translation>
    </message>
    <message>
        <source>Put it away</source>
        <translation>치워 두기</translation>
    </message>
    <message>
        <source>The report of this window&apos;s runs was not saved; a copy is kept in %1. Close anyway?</source>
        <translation>이 창의 실행 보고서를 저장하지 않았습니다. 사본은 %1에 있습니다. 그래도 닫을까요?</translation>
    </message>
    <message>
        <source>no folder</source>
        <translation>폴더 없음</translation>
    </message>
    <message>
        <source>Retr&amp;ies:</source>
        <translation>재시도(&amp;I):</translation>
    </message>
    <message>
        <source>Connects tried again after a refused one: 1 s, then twice as long each time</source>
        <translation>연결이 거부되면 다시 시도할 횟수: 1초 뒤, 그다음부터는 매번 두 배 기다립니다</translation>
    </message>
    <message>
        <source>Ca&amp;nary:</source>
        <translation>먼저 보낼 카메라(&amp;N):</translation>
    </message>
    <message>
        <source>The first cameras of the list go first, alone; the rest only if all of them were delivered</source>
        <translation>목록의 앞쪽 카메라에 먼저 보내고, 모두 전달되어야 나머지에 보냅니다</translation>
    </message>
    <message>
        <source>Max fai&amp;led:</source>
        <translation>최대 실패(&amp;L):</translation>
    </message>
    <message>
        <source>Once this many cameras failed (N or N%), no further camera starts</source>
        <translation>이만큼 실패하면(N 또는 N%) 더 이상 새 카메라를 시작하지 않습니다</translation>
    </message>
    <message>
        <source>Max r&amp;ate:</source>
        <translation>최대 속도(&amp;A):</translation>
    </message>
    <message>
        <source>The whole run&apos;s sending rate, bytes per second (k, M, G: powers of 1024)</source>
        <translation>실행 전체의 전송 속도, 초당 바이트 (k·M·G는 1024의 거듭제곱)</translation>
    </message>
    <message>
        <source>none</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>%1/%2 cameras done</source>
        <translation>%2대 중 %1대 완료</translation>
    </message>
    <message>
        <source>%1 of %2 MB</source>
        <translation>%2 MB 중 %1 MB</translation>
    </message>
    <message>
        <source>%1 MB/s</source>
        <translation>%1 MB/s</translation>
    </message>
    <message>
        <source>about %1 left</source>
        <translation>약 %1 남음</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>설정</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::ScanDialog</name>
    <message>
        <source>Scan</source>
        <translation>검색</translation>
    </message>
    <message>
        <source>first address-last address</source>
        <translation>첫 주소-마지막 주소</translation>
    </message>
    <message>
        <source>&amp;Addresses (first-last):</source>
        <translation>주소 범위(&amp;A) (첫-끝):</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::FleetMessages</name>
    <message>
        <source>no record of this run was kept: %1</source>
        <translation>이 실행의 기록을 남기지 못했습니다: %1</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%2 %1대</translation>
    </message>
    <message>
        <source>%1 cameras: %2</source>
        <translation>카메라 %1대: %2</translation>
    </message>
    <message>
        <source>frame built</source>
        <translation>프레임 생성됨</translation>
    </message>
    <message>
        <source>delivered</source>
        <translation>전달됨</translation>
    </message>
    <message>
        <source>reachable</source>
        <translation>연결 가능</translation>
    </message>
    <message>
        <source>not started</source>
        <translation>시작 안 함</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>연결 끊김</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>대기</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>연결 중</translation>
    </message>
    <message>
        <source>sending</source>
        <translation>전송 중</translation>
    </message>
    <message>
        <source>closing</source>
        <translation>마무리 중</translation>
    </message>
    <message>
        <source>could not connect</source>
        <translation>연결 실패</translation>
    </message>
    <message>
        <source>file refused</source>
        <translation>파일 거부</translation>
    </message>
    <message>
        <source>note</source>
        <translation>참고</translation>
    </message>
    <message>
        <source>error</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>중단됨</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 파일을 읽을 수 없습니다: %2</translation>
    </message>
    <message>
        <source>cannot connect to %1: %2</source>
        <translation>%1에 연결할 수 없습니다: %2</translation>
    </message>
    <message>
        <source>%1 bytes acknowledged by the camera</source>
        <translation>카메라가 %1바이트를 모두 확인했습니다</translation>
    </message>
    <message>
        <source>%1 of %2 bytes were never acknowledged by the camera</source>
        <translation>카메라가 %2바이트 중 %1바이트를 확인하지 않았습니다</translation>
    </message>
    <message>
        <source>%1 bytes written; this system cannot tell whether the camera acknowledged them</source>
        <translation>%1바이트를 보냈습니다. 이 시스템에서는 카메라가 확인했는지 알 수 없습니다</translation>
    </message>
    <message>
        <source>connected in %1 ms</source>
        <translation>%1 ms 만에 연결됨</translation>
    </message>
    <message>
        <source>the SHA-256 of %1 could not be computed on this system</source>
        <translation>이 시스템에서는 %1의 SHA-256을 계산할 수 없습니다</translation>
    </message>
    <message>
        <source>%1 has SHA-256 %2, not the expected %3</source>
        <translation>%1의 SHA-256은 %2이며, 기대한 %3이 아닙니다</translation>
    </message>
    <message>
        <source>the canary %1 was not delivered (%2)</source>
        <translation>먼저 보낸 카메라 %1에 전달되지 않았습니다 (%2)</translation>
    </message>
    <message>
        <source>1 camera failed, the most --max-failed allows</source>
        <translation>카메라 1대가 실패해 허용된 최대 실패 수에 이르렀습니다</translation>
    </message>
    <message>
        <source>%1 cameras failed, the most --max-failed allows</source>
        <translation>카메라 %1대가 실패해 허용된 최대 실패 수에 이르렀습니다</translation>
    </message>
    <message>
        <source>the frame was held back</source>
        <translation>프레임을 보내지 않고 멈췄습니다</translation>
    </message>
    <message>
        <source>the run ended first</source>
        <translation>차례가 오기 전에 실행이 끝났습니다</translation>
    </message>
    <message>
        <source>the run ended before its turn</source>
        <translation>차례가 오기 전에 실행이 끝났습니다</translation>
    </message>
    <message>
        <source>the run ended while the frame was going out</source>
        <translation>프레임을 보내는 중에 실행이 끝났습니다</translation>
    </message>
    <message>
        <source>every byte acknowledged before the run ended</source>
        <translation>실행이 끝나기 전에 모든 바이트가 확인되었습니다</translation>
    </message>
    <message>
        <source>the upload was stopped</source>
        <translation>업로드가 중지되었습니다</translation>
    </message>
    <message>
        <source>aborted by a second stop request</source>
        <translation>두 번째 중지 요청으로 중단되었습니다</translation>
    </message>
    <message>
        <source>Please select Camera Firmware!!</source>
        <translation>카메라 펌웨어를 선택하십시오!!</translation>
    </message>
    <message>
        <source>Please select Channel!!</source>
        <translation>채널을 선택하십시오!!</translation>
    </message>
    <message>
        <source>Can&apos;t Open  %1</source>
        <translation>%1 파일을 열 수 없습니다</translation>
    </message>
    <message>
        <source>Can&apos;t Read  %1</source>
        <translation>%1 파일을 읽을 수 없습니다</translation>
    </message>
    <message>
        <source>Too Large to Send  %1</source>
        <translation>%1 파일이 너무 커서 보낼 수 없습니다</translation>
    </message>
    <message>
        <source>Network connection is closed.</source>
        <translation>네트워크 연결이 끊어졌습니다.</translation>
    </message>
</context>
</TS>
