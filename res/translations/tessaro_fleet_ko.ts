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
</context>
<context>
    <name>tessaro::ui::FleetApplication</name>
    <message>
        <source>Puts firmware on a fleet of network cameras.</source>
        <translation>여러 네트워크 카메라에 펌웨어를 올립니다.</translation>
    </message>
    <message>
        <source>A camera list to open: ip,channel,file per row.</source>
        <translation>열 카메라 목록: 한 줄에 ip,채널,파일.</translation>
    </message>
    <message>
        <source>The cameras&apos; TCP port.</source>
        <translation>카메라의 TCP 포트.</translation>
    </message>
    <message>
        <source>Cameras sent to at once.</source>
        <translation>동시에 전송할 카메라 수.</translation>
    </message>
</context>
<context>
    <name>tessaro::ui::FleetTableModel</name>
    <message>
        <source>queued</source>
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
        <source>pause</source>
        <translation>마무리 대기</translation>
    </message>
    <message>
        <source>delivered</source>
        <translation>전달됨</translation>
    </message>
    <message>
        <source>connect-failed</source>
        <translation>연결 실패</translation>
    </message>
    <message>
        <source>refused-file</source>
        <translation>파일 거부</translation>
    </message>
    <message>
        <source>lost</source>
        <translation>연결 끊김</translation>
    </message>
    <message>
        <source>not-started</source>
        <translation>시작 안 함</translation>
    </message>
    <message>
        <source>reachable</source>
        <translation>연결 가능</translation>
    </message>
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
        <source>The cameras&apos; TCP port</source>
        <translation>카메라의 TCP 포트</translation>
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
</TS>
