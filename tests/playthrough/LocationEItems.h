#pragma once

// Location E's items made outside its scene, and its clips' pictures looked at, for its suites.

#include "framework/scene/ImageRenderable.h"
#include "framework/scene/Scene.h"
#include "game/items/Item.h"
#include "game/locations/e/TLocationE.h"

#include <cctype>
#include <string>

namespace BrioTest {

// An item of that name and type (the name without its trailing digits).
inline boost::shared_ptr<Brio::Item> MakeItem(Brio::TLocationE& location, const std::string& name)
{
    auto item = Brio::Item::Create(name.c_str(), "_root", location.SubGame(0).scene, nullptr, nullptr, nullptr, "", "");
    std::string type = name;
    while (!type.empty() && std::isdigit(static_cast<unsigned char>(type.back())))
        type.pop_back();
    item->SetType(type == "BetterRock" ? "Rock" : type);
    return item;
}

// Whether the picture at the clip path of the sub-scene shows.
inline bool ClipVisible(Brio::TLocationE::sSubGame& subGame, const std::string& path)
{
    const auto image = subGame.scene->GetContentAs<Brio::TImageExRenderable>(path);
    return image && image->IsVisible();
}

} // namespace BrioTest
