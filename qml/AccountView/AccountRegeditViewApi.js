// The registration page's rules; the shared checks are the sign-in pages'.
.pragma library
.import "AccountLoginViewApi.js" as LoginApi

var kEnterPhone = "请输入正确手机号"

function registerEnabled(busy, phoneValid, code, password) {
    return !busy && phoneValid && LoginApi.codeComplete(code) && LoginApi.passwordComplete(password)
}

// Asks for a registration code; returns the notice ("" when sent).
function sendCode(manager, phone, code) {
    if (phone === "")
        return kEnterPhone
    manager.RegisterCode(phone, code)
    return ""
}

// The notice of a phone check on this page.
function checkPhoneNotice(code, error) {
    return code === 0 ? "" : error
}
