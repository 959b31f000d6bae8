// TrackUniforms: the rule by which a track becomes a float uniform of every shader, and the
// names it may not take. Plain text rules, checked when a production is read, long before
// any shader is compiled; the uniform names are given to render/ to declare.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class SyncTracks;

// The uniforms every shader of a production declares already; no track may take one.
extern const char* const BuiltInUniforms[];
extern const size_t BuiltInUniformCount;

// The uniform a track reaches shaders under: its name with ':' and '.' turned to '_'
// ("cam:shake" is cam_shake).
std::string UniformNameOf(const std::string& trackName);

// Why the track called `trackName` cannot become a uniform, as text that follows the
// track's quoted name ("starts with a digit"); empty when it can. Refused: an empty name,
// a character other than letters, digits, '_', ':' and '.', and once turned into a
// uniform name a leading digit, a gl_ prefix, "__", a GLSL keyword or reserved word, a
// GLSL built-in function (the uniform would hide it) and a built-in uniform.
std::string UniformNameProblem(const std::string& trackName);

// The first problem of the whole set as one text (`track "2x": starts with a digit`), or
// empty: each name as above, two tracks that come to the same uniform ("cam:shake" and
// "cam.shake"), and a track whose uniform is one of `parameterNames` (the parameters of an
// effect that gets the tracks too).
std::string TrackUniformProblem(const SyncTracks& tracks, const std::vector<std::string>& parameterNames = {});
