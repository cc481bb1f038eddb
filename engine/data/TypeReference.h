#pragma once
// The file format as the type registry knows it, written as Markdown: every registered enumeration
// and type, each type's fields (name, kind, default value as a file writes it, editor attributes),
// the operations scene bindings may call by name and the routines that may be started by name.
//
// The reference is generated, never written by hand, so it cannot disagree with what the loader
// reads: `beltway --dump-types` prints it for the game's registry and docs/format.md is that output.
// A game of its own calls WriteTypeReference(Types()) after its registration.
//
// Defaults come from a fresh instance of each type (components and records; abstract components
// and object types have none). References are written as null and events as their (empty)
// bindings, as a file that sets nothing holds them. Types and enumerations appear in registration
// order, so the text changes only where the registration does. Main thread only.

#include <string>

namespace engine {

class TypeRegistry;

std::string WriteTypeReference(const TypeRegistry& types);

}  // namespace engine
