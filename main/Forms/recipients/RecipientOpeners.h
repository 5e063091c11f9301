#pragma once
// How the menu opens the recipient forms.
void RegisterRecipientOpeners();
