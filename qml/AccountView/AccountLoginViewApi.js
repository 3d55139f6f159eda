// The rules the sign-in pages share: the phone check, the phone field's
// validator, the field rules, the code-resend countdown and the sign-in.
.pragma library

var kWrongPhone = "请输入正确的手机号"
var kEmptyLogin = "手机号或密码不能为空!"
var kCodeSent = "发送验证码成功"

// The notice line's colour: the red of an error, but green for the one
// notice that reports a success.
function noticeColor(notice) {
    return notice === kCodeSent ? "#2E9B4E" : "#F04B3C"
}

// Whether `phone` with its dialling code matches the code's pattern (a
// JavaScript regular expression over "<code>-<phone>").
function checkPhoneNumber(regex, code, phone) {
    try {
        return new RegExp(regex).test(code + "-" + phone)
    } catch (e) {
        return false
    }
}

// The notice of a phone check: empty for a match or an empty field.
function phoneNotice(valid, phone) {
    return valid || phone === "" ? "" : kWrongPhone
}

// The pattern that filters what the phone field takes: the code's pattern
// without its dialling-code part. A pattern without "-" or with nothing after
// it gives the built-in pattern whole; leading "?" are dropped.
function validatorPattern(regex, builtin) {
    var parts = String(regex).split("-")
    var pattern
    if (parts.length <= 1) {
        pattern = builtin
    } else {
        parts.shift()
        pattern = parts.join("-")
        if (pattern.trim() === "")
            pattern = builtin
    }
    while (pattern.charAt(0) === "?")
        pattern = pattern.substring(1)
    return pattern
}

function codeComplete(code) {
    return /^\d{4,6}$/.test(code)
}

function passwordComplete(password) {
    return password.length >= 6 && password.length <= 18
}

// Whole seconds since `startMs` at `nowMs`.
function elapsedSeconds(startMs, nowMs) {
    return Math.floor((nowMs - startMs) / 1000)
}

// The send button's text `elapsed` seconds into the countdown of `max`
// seconds: the idle text with the seconds left, the idle text once over.
function countdownText(idle, elapsed, max) {
    return elapsed >= max ? idle : idle + "(" + (max - elapsed) + ")"
}

function countdownOver(elapsed, max) {
    return elapsed >= max
}

// Signs in through `manager` (AccountMgr) unless the phone or the secret is
// empty; returns the notice text ("" when the request went out).
function Login(manager, phone, secret, code, codeName, way) {
    if (phone === "" || secret === "")
        return kEmptyLogin
    manager.LogIn(phone, secret, code, codeName, way)
    return ""
}
