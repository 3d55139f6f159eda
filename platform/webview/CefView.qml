import QtQuick 2.0
import QtWebEngine 1.10
import QtWebChannel 1.0

// The page of one CCefWindow; cefHost is the window's private side.
WebEngineView {
    id: view
    webChannel: WebChannel { id: channel; objectName: "cefChannel" }
    userScripts: [
        WebEngineScript {
            name: "tovrelBridge"
            sourceCode: cefBridgeScript
            injectionPoint: WebEngineScript.DocumentCreation
            worldId: WebEngineScript.MainWorld
            runOnSubframes: false
        }
    ]
    onNavigationRequested: {
        if (!cefHost.navigationRequested(request.url, request.isMainFrame,
                request.navigationType === WebEngineView.RedirectNavigation))
            request.action = WebEngineNavigationRequest.IgnoreRequest
    }
    onLoadingChanged: cefHost.loadingChanged(loadRequest.url,
        loadRequest.status === WebEngineView.LoadStartedStatus,
        loadRequest.status === WebEngineView.LoadSucceededStatus,
        loadRequest.status === WebEngineView.LoadFailedStatus,
        loadRequest.errorCode, loadRequest.errorString,
        loading, canGoBack, canGoForward)
    onJavaScriptConsoleMessage: cefHost.consoleMessage(message, sourceID, lineNumber)
    onRenderProcessTerminated: cefHost.renderProcessTerminated(terminationStatus, exitCode)

    // For CCefWindow::runJavaScript: the result goes back under its id.
    function runScript(script, id) {
        runJavaScript(script, function (result) { cefHost.scriptResult(id, result) })
    }
}
