#pragma once

#include "BaseWindow/CBaseZoomWindow.h"

#include <QObject>
#include <QVariantList>

// The client's modal message box: a frameless, application-modal zoom window
// showing a text with up to two buttons (OK, Cancel or Retry), an optional
// close button and an optional picture ("ClassWindow/CommonPopup.qml"). Each
// button hides the popup before its signal goes out, so a handler may show
// it again with a new text. The owner creates it once and reuses it; it can
// attach a list of values to remember what the question was about.
// GUI thread only.
class CCommonPopup : public CBaseZoomWindow
{
    Q_OBJECT
public:
    // styleSize 0 small, 1 normal, 2 big; styleClose 0 none, 1 shown;
    // styleImg 0 none, 1 crying, 2 smiling; styleBtn 0 none, 1 OK, 2 Cancel,
    // 3 OK and Cancel, 4 Retry, 5 Retry and Cancel.
    CCommonPopup(int styleSize, int styleClose, int styleImg, int styleBtn);

signals:
    void signalClickYes();
    void signalClickNo();
    void signalClickClose();
    void signalClickRetry();

public slots:
    void showView(QString text);
    void SetData(QVariantList arguments);
    QVariantList GetData();
    // Images of the OK (or Retry) and Cancel buttons, relative to the
    // resources ("ClassWindow/CommonPopup/common_button_ok1.png"); empty for
    // the built-in ones.
    void SetBtnOkPath(QString okPath);
    void SetBtnCancelPath(QString cancelPath);
    void clickYes();
    void clickNo();
    void clickClose();
    void clickRetry();

private:
    void setRootProperty(const char *name, const QVariant &value);

    QVariantList m_data;
};
