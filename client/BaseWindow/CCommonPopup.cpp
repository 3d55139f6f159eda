/*
 * Shows a reusable QML message box and turns its button clicks into signals. The constructor loads
 * the QML and pushes the style numbers into its root object; later texts and button images go the
 * same way through setRootProperty. The popup publishes itself to the QML, which lets the page
 * call the click slots.
 */
#include "BaseWindow/CCommonPopup.h"

#include "BaseWindow/WindowUrls.h"
#include "common/ClientLog.h"

#include <QQmlContext>
#include <QQuickItem>

CCommonPopup::CCommonPopup(int styleSize, int styleClose, int styleImg, int styleBtn)
    : CBaseZoomWindow(nullptr, true, true)
{
    // setFlags replaces the whole set, so the window type chosen by the base constructor is gone
    // after this.
    setFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setModality(Qt::ApplicationModal);
    setTitle(QStringLiteral("CCommonPopup"));
    // Set before setSource, since bindings are evaluated while the QML loads and would find the
    // name undefined.
    rootContext()->setContextProperty(QStringLiteral("CCommonPopup"), this);
    setSource(getQmlUrl(QStringLiteral("ClassWindow/CommonPopup.qml")));
    if (!rootObject()) {
        for (const QQmlError &error : errors())
            LOG_ERROR("[CLIENT] CCommonPopup qml error: %s", error.toString().toUtf8().constData());
    }
    setRootProperty("style_size", styleSize);
    setRootProperty("style_close", styleClose);
    setRootProperty("style_img", styleImg);
    setRootProperty("style_btn", styleBtn);
}

void CCommonPopup::setRootProperty(const char *name, const QVariant &value)
{
    // There is no root object when the QML failed to load; the value is then dropped.
    if (QQuickItem *root = rootObject())
        root->setProperty(name, value);
}

void CCommonPopup::showView(QString text)
{
    setRootProperty("text", text);
    showNormal();
}

void CCommonPopup::SetData(QVariantList arguments)
{
    m_data = arguments;
}

QVariantList CCommonPopup::GetData()
{
    return m_data;
}

void CCommonPopup::SetBtnOkPath(QString okPath)
{
    setRootProperty("btn_ok_path", okPath);
}

void CCommonPopup::SetBtnCancelPath(QString cancelPath)
{
    setRootProperty("btn_cancel_path", cancelPath);
}

void CCommonPopup::clickYes()
{
    LOG_INFO("[CLIENT] CCommonPopup::clickYes");
    hide();
    emit signalClickYes();
}

void CCommonPopup::clickNo()
{
    LOG_INFO("[CLIENT] CCommonPopup::clickNo");
    hide();
    emit signalClickNo();
}

void CCommonPopup::clickClose()
{
    hide();
    emit signalClickClose();
}

void CCommonPopup::clickRetry()
{
    hide();
    emit signalClickRetry();
}
