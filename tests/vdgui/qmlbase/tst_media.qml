import QtQuick 2.12
import QtMultimedia 5.12
import QtTest 1.2
import "qrc:/qml/base"

Item {
    id: top
    width: 800
    height: 600

    property int clicks: 0
    MouseArea {
        anchors.fill: parent
        onClicked: top.clicks += 1
    }
    CvUnLockMediaPlayerLoading { id: unlockMediaPlayerLoading }
    Component { id: playerComponent; CvUnLockMediaPlayer {} }

    TestCase {
        name: "Media"
        when: windowShown

        function cleanup() {
            for (var i = 1; i <= 50; ++i)
                unlockMediaPlayerLoading.setMediaPlayerState(i, false)
        }

        function test_shortLoadBlocksWithoutBox() {
            var id = unlockMediaPlayerLoading.addMediaPlayer()
            top.clicks = 0
            unlockMediaPlayerLoading.setMediaPlayerState(id, true)
            verify(unlockMediaPlayerLoading.visible)
            mouseClick(top, 400, 300)
            compare(top.clicks, 0)
            wait(500)
            unlockMediaPlayerLoading.setMediaPlayerState(id, false)
            verify(!unlockMediaPlayerLoading.boxVisible)
            verify(!unlockMediaPlayerLoading.visible)
            mouseClick(top, 400, 300)
            compare(top.clicks, 1)
        }

        function test_longLoadShowsBoxAfterOneSecond() {
            var id = unlockMediaPlayerLoading.addMediaPlayer()
            var start = Date.now()
            unlockMediaPlayerLoading.setMediaPlayerState(id, true)
            wait(700)
            // A busy machine may have slept past the second.
            if (Date.now() - start < 1000)
                verify(!unlockMediaPlayerLoading.boxVisible)
            tryCompare(unlockMediaPlayerLoading, "boxVisible", true, 2000)
            wait(1300)
            unlockMediaPlayerLoading.setMediaPlayerState(id, false)
            verify(!unlockMediaPlayerLoading.boxVisible)
        }

        function test_twoPlayers() {
            var a = unlockMediaPlayerLoading.addMediaPlayer()
            var b = unlockMediaPlayerLoading.addMediaPlayer()
            verify(a !== b)
            unlockMediaPlayerLoading.setMediaPlayerState(a, true)
            unlockMediaPlayerLoading.setMediaPlayerState(b, true)
            unlockMediaPlayerLoading.setMediaPlayerState(a, false)
            verify(unlockMediaPlayerLoading.visible)
            unlockMediaPlayerLoading.setMediaPlayerState(b, false)
            verify(!unlockMediaPlayerLoading.visible)
        }

        // A player that goes while loading (the screen changed) must not leave
        // the overlay up over the screen.
        function test_playerDestroyedWhileLoading() {
            var player = createTemporaryObject(playerComponent, top)
            verify(player.virtualId > 0)
            var count = unlockMediaPlayerLoading.playerCount
            unlockMediaPlayerLoading.setMediaPlayerState(player.virtualId, true)
            verify(unlockMediaPlayerLoading.visible)
            player.destroy()
            tryCompare(unlockMediaPlayerLoading, "visible", false)
            compare(unlockMediaPlayerLoading.playerCount, count - 1)
            top.clicks = 0
            mouseClick(top, 400, 300)
            compare(top.clicks, 1)
        }

        // The box's animation and the remote image's placeholder are artwork
        // rows rendered into the client's resources.
        function test_artwork() {
            var plane = findChild(unlockMediaPlayerLoading, "loadingPlane")
            tryCompare(plane, "status", Image.Ready)
            compare(plane.sourceSize.width, 80)
            var remote = createTemporaryQmlObject("import \"qrc:/qml/base\"; CvRemoteImage { width: 20; height: 20 }", top)
            verify(remote.showingPlaceholder)
            var placeholder = findChild(remote, "placeholderImage")
            tryCompare(placeholder, "status", Image.Ready)
            compare(placeholder.sourceSize.width, 200)
        }

        function test_realPlayer() {
            var player = createTemporaryObject(playerComponent, top, { muted: true })
            var statuses = []
            var shownWhileLoading = false
            player.statusChanged.connect(function() {
                statuses.push(player.status)
                if (player.status === MediaPlayer.Loading)
                    shownWhileLoading = unlockMediaPlayerLoading.visible
            })
            player.source = ToneUrl
            player.play()
            tryVerify(function() { return statuses.indexOf(MediaPlayer.EndOfMedia) >= 0 }, 15000,
                      "statuses " + JSON.stringify(statuses) + " error " + player.errorString)
            verify(statuses.indexOf(MediaPlayer.Loading) >= 0, JSON.stringify(statuses))
            verify(statuses.indexOf(MediaPlayer.Buffered) >= 0, JSON.stringify(statuses))
            verify(shownWhileLoading)
            verify(!unlockMediaPlayerLoading.visible)
        }
    }
}
