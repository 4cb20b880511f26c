// The logo scene that runs first.
#pragma once

namespace eng {
class Scene;
}

// Builds the logo scene into `scene`; it asks for scene 1 (the game scene) through
// eng::App().LoadScene(1) when it is done.
void BuildLogoScene(eng::Scene& scene);
