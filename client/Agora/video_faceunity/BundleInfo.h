#pragma once

#include <QMetaType>
#include <QString>

// A face-effect bundle, found on disk by its id; passed by value. The two
// texts are carried along with the record only.
struct BundleInfo
{
    int id = -1;
    QString name;
    QString path;
    int itemHandle = -1; // the effect kit's handle once registered
};
Q_DECLARE_METATYPE(BundleInfo)
