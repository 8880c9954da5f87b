// config/identity.h — the engine's name, version and author, as the banner and both protocols report them.
#pragma once

constexpr const char* EngineName = "MirVane";
constexpr const char* EngineVersion = "1.20wb QT";
constexpr const char* EngineAuthor = "T.Kolsted";
