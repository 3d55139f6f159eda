// Our courseware page: asks the client for the client information, the class
// information and the class state, logs, initialises the class, then shows
// the lesson of courseware/lesson.json page by page. Client events arrive as
// CustomEvents on window with their properties in detail; every one is kept
// in lesson.events, its "value" parsed when it is JSON.
//
// Tests drive the page through `lesson`: lesson.call(name, ...args) calls a
// client method, lesson.events lists what came back. A page may set
// window.lessonOptions before this script (development variants):
//   { skipLog: true }        never calls Log
//   { skipInitClass: true }  never calls InitClass
(function () {
    var options = window.lessonOptions || {};
    var EVENTS = [
        'GetClientInfo', 'GetClassInfo', 'GetClassState', 'UpdateClassState', 'RecordScore',
        'SendDisconnectWS', 'SendNetworkQuality', 'dataCollection', 'CorrectWordsClickCallback',
        'callback_GetPreClassResource', 'callback_DownloadPreClassGameStarted',
        'callback_DownloadPreClassStageStarted', 'callback_DownloadPreClassGameProgress',
        'callback_DownloadPreClassStageProgress', 'callback_DownloadPreClassGameFinished',
        'callback_DownloadPreClassStageFinished', 'callback_VideoEngineReady', 'HelpSeeking',
        'SendNoticeSoundOver', 'callback_GetWebProfileString', 'SendSingleMsg', 'SendStageMsg',
        'soundDetect', 'PasterResource', 'CloseConfirmCallback', 'ClientSizeChanged', 'DragVideoMessage'
    ];
    var pages = [];
    var current = 0;
    var clientInfo = null;

    // Texts that cannot start a JSON value stay texts (and cost no exception).
    var JSON_START = /^\s*[\[{"\-0-9tfn]/;

    function parse(text) {
        if (typeof text !== 'string' || !JSON_START.test(text))
            return text;
        try {
            return JSON.parse(text);
        } catch (e) {
            return text;
        }
    }

    function call(name) {
        var args = Array.prototype.slice.call(arguments, 1);
        if (!window.tovrelBridge)
            return false;
        window.tovrelBridge.invoke.apply(window.tovrelBridge, [name].concat(args));
        return true;
    }

    function status(text) {
        var el = document.getElementById('status');
        if (el)
            el.textContent = text;
    }

    function show() {
        var stage = document.getElementById('stage');
        if (!stage || pages.length === 0)
            return;
        stage.textContent = pages[current].text;
        document.getElementById('page').textContent = (current + 1) + ' / ' + pages.length;
        call('SetCurrentPage', JSON.stringify({ current: current + 1, total: pages.length }));
    }

    function loadLesson() {
        var request = new XMLHttpRequest();
        request.open('GET', 'courseware/lesson.json');
        request.onload = function () {
            var lessonJson = parse(request.responseText) || {};
            pages = lessonJson.pages || [];
            if (lessonJson.title)
                document.getElementById('topic').textContent = lessonJson.title;
            show();
        };
        request.onerror = function () { status('The lesson could not be read.'); };
        request.send();
    }

    function initClass() {
        if (!options.skipLog)
            call('Log', 'demo lesson ready');
        if (!options.skipInitClass)
            call('InitClass');
    }

    // The start order: each answer leads to the next call.
    function onEvent(name, detail) {
        if (name === 'GetClientInfo') {
            clientInfo = detail.value;
            if (clientInfo && clientInfo.preview)
                initClass(); // the client answers class info and state itself
            else
                call('GetClassInfo');
        } else if (name === 'GetClassInfo') {
            call('GetClassState');
        } else if (name === 'GetClassState') {
            initClass();
        } else if (name === 'callback_VideoEngineReady') {
            status('The class has begun.');
        }
    }

    window.lesson = {
        events: [],
        call: call,
        clientInfo: function () { return clientInfo; },
        page: function () { return current; }
    };

    EVENTS.forEach(function (name) {
        window.addEventListener(name, function (e) {
            var detail = {};
            var source = e.detail || {};
            Object.keys(source).forEach(function (key) {
                detail[key] = key === 'value' ? parse(source[key]) : source[key];
            });
            window.lesson.events.push({ name: name, detail: detail });
            onEvent(name, detail);
        });
    });

    window.addEventListener('load', function () {
        document.getElementById('prev').onclick = function () {
            if (current > 0) { current -= 1; show(); }
        };
        document.getElementById('next').onclick = function () {
            if (current + 1 < pages.length) { current += 1; show(); }
        };
        document.getElementById('trophy').onclick = function () { call('AddAllTrophy'); };
        document.getElementById('help').onclick = function () { call('Help'); };
        document.getElementById('leave').onclick = function () { call('Close', 1); };
        loadLesson();
    });

    call('GetClientInfo');
})();
