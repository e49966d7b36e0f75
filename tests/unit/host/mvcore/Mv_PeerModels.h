// Test peer library: models and listeners instantiated in a library other than the test's.
#pragma once

#include <QtCore/QString>
#include <QtCore/qglobal.h>

#if defined(MV_PEER_BUILD)
#define MV_PEER_EXPORT Q_DECL_EXPORT
#else
#define MV_PEER_EXPORT Q_DECL_IMPORT
#endif

class Mv_ModelBase;

// Published bool / text / 64-bit models, created with this library's template instantiations.
MV_PEER_EXPORT Mv_ModelBase* mvPeerPublishBool(const QString& name, bool value);
MV_PEER_EXPORT Mv_ModelBase* mvPeerPublishText(const QString& name, const QString& value);
MV_PEER_EXPORT Mv_ModelBase* mvPeerPublishInt64(const QString& name, qint64 value);
// Sets a model made by mvPeerPublishBool through its own API.
MV_PEER_EXPORT void mvPeerSetBool(Mv_ModelBase* model, bool value);

// Reads through this library's listener instantiations; false when nothing answered.
MV_PEER_EXPORT bool mvPeerReadBool(const QString& name, bool* place);
MV_PEER_EXPORT bool mvPeerReadText(const QString& name, QString* place);

MV_PEER_EXPORT int mvPeerInt64InterfaceId();
