#pragma once
// The save procedure of the claim data form's three writers: "保存先を設定してください", the
// save dialog of the file kind, and, when the chosen file exists, the overwrite question (No
// shows the dialog again). Returns the chosen path, or empty when the user cancelled.

#include <QString>

class QWidget;

enum class TSeikyuFileKind { Seikyu, Jisseki, Jougen };

QString ChooseSeikyuFile(QWidget* owner, TSeikyuFileKind kind);
