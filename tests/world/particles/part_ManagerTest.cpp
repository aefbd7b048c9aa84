// The particle manager: removing effects, lending the two oil smokes, the three nearest
// water sprays, pausing, and the texture selections of a frame.
#include "world/particles/part_Manager.h"

#include <gtest/gtest.h>

#include "tests/world/WorldTestMachine.h"
#include "tests/world/particles/ParticleTestView.h"

namespace {

TEST(ParticleManager, RemovingAnEffectNotInItsListChangesNothing) {
  RunWorldMachine([] {
    part_Manager* m = part_Manager::Get();
    part_Sparks* listed = m->SpawnSparks();
    part_Sparks* stranger = new part_Sparks;
    part_Sparks* kept = stranger;
    m->RemoveSparks(&stranger);
    EXPECT_EQ(stranger, kept);
    EXPECT_EQ(m->EffectCount(), 1);
    m->RemoveSparks(&listed);
    EXPECT_EQ(listed, nullptr);
    EXPECT_EQ(m->EffectCount(), 0);
    delete kept;
    part_Manager::Destroy();
    EXPECT_EQ(part_Manager::Made(), nullptr);
  });
}

TEST(ParticleManager, TwoOilSmokesAreLentAndTheFirstIsLentAgain) {
  RunWorldMachine([] {
    part_Manager* m = part_Manager::Get();
    part_OilSmoke* first = m->TakeOilSmoke();
    part_OilSmoke* second = m->TakeOilSmoke();
    EXPECT_NE(first, second);
    EXPECT_EQ(m->TakenOilSmoke(0), first);
    EXPECT_EQ(m->TakenOilSmoke(1), second);
    EXPECT_EQ(m->FreeOilSmoke(0), nullptr);
    for (int i = 0; i < 30; ++i) first->Update();
    first->System().SetActive(0);
    // A third: taken slot 1's again, restarted.
    part_OilSmoke* third = m->TakeOilSmoke();
    EXPECT_EQ(third, first);
    EXPECT_EQ(third->Age(), 0.0f);
    EXPECT_EQ(third->On(), 1);
    EXPECT_EQ(third->System().IsEmitting(), 1);
    // Slot 2's goes back to free slot 2, off.
    m->ReturnOilSmoke(second);
    EXPECT_EQ(m->FreeOilSmoke(1), second);
    EXPECT_EQ(m->TakenOilSmoke(1), nullptr);
    EXPECT_EQ(second->On(), 0);
    EXPECT_EQ(second->System().IsEmitting(), 0);
    // Returned twice: nothing changes (free slot 2 keeps its smoke, slot 1 stays out).
    m->ReturnOilSmoke(second);
    EXPECT_EQ(m->FreeOilSmoke(1), second);
    EXPECT_EQ(m->TakenOilSmoke(0), first);
    part_Manager::Destroy();
  });
}

TEST(ParticleManager, OnlyTheThreeNearestWaterSpraysEmit) {
  RunWorldMachine([] {
    ParticleTestView view;  // eye at z -10, looking along +z
    part_Manager* m = part_Manager::Get();
    part_WaterSpray* sprays[5];
    // Listed farthest first; 5, 10, 15, 20 and 25 ahead of the eye.
    for (int i = 0; i < 5; ++i) {
      sprays[i] = m->SpawnWaterSpray();
      Matrix44 at = Matrix44::kIdentity;
      Matrix44::SetRow(at, 3, Vec4{0.0f, 0.0f, 15.0f - 5.0f * static_cast<float>(i), 1.0f});
      sprays[i]->SetTransform(at, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
      sprays[i]->SetActive(1);
    }
    m->Update();
    const int expected[5] = {0, 0, 1, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sprays[i]->System().IsEmitting(), expected[i]) << i;
    EXPECT_EQ(m->WaterSprays().front(), sprays[4]);
    // The nearest car stops spraying: the fourth nearest may spray from that frame on.
    sprays[4]->SetActive(0);
    sprays[1]->SetActive(1);
    m->Update();
    const int after[5] = {0, 1, 1, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sprays[i]->System().IsEmitting(), after[i]) << i;
    part_Manager::Destroy();
  });
}

TEST(ParticleManager, PausingStopsParticlesNotLightFlaresAndDeadKindsCostNoTexture) {
  RunWorldMachine([] {
    ParticleTestView view;
    part_Manager* m = part_Manager::Get();
    part_TyreSmoke* smoke = m->SpawnTyreSmoke(1, 1);
    part_GroundCloud* dust = m->SpawnDustCloud(0, 0);
    part_LightFlare* light = m->SpawnLightFlare();
    part_Flare* flash = m->SpawnFlare();
    light->SetTransform(Matrix44::kIdentity, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
    light->SetMode(2);
    smoke->SetActive(1);
    for (int i = 0; i < 10; ++i) smoke->Update();
    flash->Start();
    m->SetPaused(1);
    EXPECT_EQ(smoke->System().IsPaused(), 1);
    const float age = smoke->System().Particle(0).age;
    const float flashAge = flash->Age();
    smoke->Update();
    flash->Update();
    light->Update();
    EXPECT_EQ(smoke->System().Particle(0).age, age);
    EXPECT_EQ(flash->Age(), flashAge);
    EXPECT_EQ(light->Alpha(), 243);
    m->SetPaused(0);
    // One frame's draw: the smoke's, lens, flash and glow textures; the dust cloud has
    // no live particles and costs none.
    EXPECT_EQ(dust->System().AliveCount(), 0);
    m->Draw();
    EXPECT_EQ(m->TextureSelections(), 4);
    // ResetAll kills the smoke and stops the flash; the light flare goes on.
    m->ResetAll();
    EXPECT_EQ(smoke->System().AliveCount(), 0);
    EXPECT_EQ(flash->IsRunning(), 0);
    EXPECT_EQ(light->Mode(), 2);
    part_Manager::Destroy();
  });
}

}  // namespace
