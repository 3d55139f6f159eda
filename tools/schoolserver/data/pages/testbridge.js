// The script of the test pages that stand for the level test, the stage
// test and the partner pages (ranklevel, stagetest, partner, partner/popup):
// their buttons and test hooks. The page names the text of its "loaded" log
// line in the data-loaded attribute of the script element.

// The calls a level page makes: SetRankState, TokenInvalid and Log, each
// with one JSON text. "?state=" and "?invalid=" let a test make them at load.
function call(name, object) {
  if (window.tovrelBridge)
    window.tovrelBridge.invoke(name, JSON.stringify(object));
}
var query = new URLSearchParams(location.search);
document.getElementById("start").onclick = function () { call("SetRankState", {USER_RANK_STATE: "TESTING"}); };
document.getElementById("finish").onclick = function () { call("SetRankState", {USER_RANK_STATE: "FINISH"}); };
document.getElementById("expired").onclick = function () { call("TokenInvalid", {}); };
call("Log", {message: document.currentScript.getAttribute("data-loaded")});
// Test hooks: ?state=A,B sends the states 300 ms apart ("none": no key),
// ?invalid=<prompt> reports an expired sign-in (empty: no prompt), ?crlf=1
// logs a text with line breaks, ?bad=1 makes malformed calls between a
// rank state and an expired sign-in.
if (query.has("bad")) {
  call("SetRankState", {USER_RANK_STATE: "TESTING"});
  window.tovrelBridge.invoke("SetRankState");
  window.tovrelBridge.invoke("SetRankState", JSON.stringify({USER_RANK_STATE: "FINISH"}), "x");
  window.tovrelBridge.invoke("SetRankState", {USER_RANK_STATE: "FINISH"});
  window.tovrelBridge.invoke("TokenInvalid", 7);
  window.tovrelBridge.invoke("TokenInvalid", "{}", "{}");
  call("TokenInvalid", {prompt: "after bad"});
}
if (query.has("crlf"))
  call("Log", {message: "first\r\n[CLIENT] forged\nthird"});
if (query.has("state")) {
  query.get("state").split(",").forEach(function (state, i) {
    setTimeout(function () {
      call("SetRankState", state === "none" ? {} : {USER_RANK_STATE: state});
      call("Log", {message: "state sent " + state});
    }, 300 * i);
  });
}
if (query.has("invalid"))
  call("TokenInvalid", query.get("invalid") ? {prompt: query.get("invalid")} : {});
