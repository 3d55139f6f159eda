// Gives the page window.tovrelBridge.invoke(method, ...args). Runs after
// qwebchannel.js at document creation, in the main world of the top frame
// only. Calls made before the channel is up wait in order; arguments cross as
// the channel's own values. Client events arrive as CustomEvent(name) on
// window, with detail.
(function () {
    if (window.tovrelBridge)
        return;
    var queue = [];
    var remote = null;
    // The channel answers every call; a callback of our own keeps it from
    // making a Promise per call, which nobody would wait for.
    function answered() {}
    function send(method, args) {
        remote.invoke(String(method), args, answered);
    }
    window.tovrelBridge = {
        invoke: function (method) {
            var args = Array.prototype.slice.call(arguments, 1);
            if (remote)
                send(method, args);
            else
                queue.push([method, args]);
        }
    };
    if (typeof qt === "undefined" || !qt.webChannelTransport)
        return;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        remote = channel.objects.tovrelBridge;
        remote.eventBroadcast.connect(function (name, detail) {
            window.dispatchEvent(new CustomEvent(name, { detail: detail }));
        });
        while (queue.length) {
            var call = queue.shift();
            send(call[0], call[1]);
        }
    });
})();
