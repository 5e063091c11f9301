#pragma once
// Registers with the menu how it opens the master forms (by form class name).
void RegisterMasterOpeners();
