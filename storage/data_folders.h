#pragma once

#include <string>

// Where the program keeps what it stores. Every call looks the folders up again and
// creates the ones it names, so a folder deleted while the program runs comes back at
// its next use. When the user has no home at all (no environment, no account entry),
// each returns an empty path and creates nothing: the program then stores nothing
// rather than writing into whatever folder it was started in. An empty path fails every
// file operation (ReadUtf8TextFile, WriteUtf8TextFile), and a dialog given it as its
// folder starts where the toolkit chooses.
namespace praxora {

// The per-user data folder, "<base>/Corvane/Praxora", created with its missing parents;
// empty when there is no per-user base.
std::string GetAppDataFolder();

// "<data folder>/Patients", created: the place the record file dialogs start in. Empty
// when there is no data folder.
std::string GetPatientsFolder();

// "<data folder>/clinic-defaults.json". Creates the data folder, never the file. Empty
// when there is no data folder, so saving the defaults fails.
std::string GetDefaultsFilePath();

}  // namespace praxora
