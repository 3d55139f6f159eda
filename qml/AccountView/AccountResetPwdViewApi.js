// The password reset page's rules; the shared checks are the sign-in pages'.
.pragma library
.import "AccountLoginViewApi.js" as LoginApi

var kEnterPhone = "请输入正确手机号"
var kNotRegistered = "该手机号未注册，请先注册哦 "

function resetEnabled(busy, phoneValid, code, password) {
    return !busy && phoneValid && LoginApi.codeComplete(code) && LoginApi.passwordComplete(password)
}

// Asks for a reset code; returns the notice ("" when sent).
function sendCode(manager, phone, code, codeName) {
    if (phone === "")
        return kEnterPhone
    manager.ResetPwdCode(phone, code, codeName)
    return ""
}

// The notice of a phone check on this page: 0 means the number is unknown.
function checkPhoneNotice(code, error) {
    if (code === 0)
        return kNotRegistered
    if (code === 10004)
        return ""
    return error
}
