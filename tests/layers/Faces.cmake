# The public faces of the subsystems: the only headers of a folder that another folder may
# include. core/ and platform/ are open to all; app/ sits on top and nothing includes it.
set(FACE_graphics
    AnimationFrames.h AnimationTicker.h ArtImages.h AsciiFonts.h BackBuffer.h ColorTables.h
    EffectChains.h EffectPackets.h Effects.h GumpArt.h GumpComposition.h Hues.h
    LandRaster.h Light.h RleBlit.h Screen.h ScreenRect.h Spans.h SurfacePrimitives.h TextStyle.h
    SeatedPose.h TransparencyCircle.h UnicodeFonts.h Weather.h)
set(FACE_world
    AnimData.h BodyTables.h ItemOperations.h Items.h Mobile.h MobileFrames.h Multis.h
    ObjectUpdates.h ObjectUse.h Pathfinding.h Picking.h SceneGrid.h ServerPresentation.h
    Terrain.h Tiledata.h UpdateRange.h View.h Walking.h WorldLists.h WorldObject.h
    WorldObservers.h WorldPackets.h)
set(FACE_net
    Dispatcher.h GameConnection.h MultiPreview.h Packet.h PacketBuilders.h Socket.h Targeting.h)
set(FACE_ui
    ChoiceLists.h Controls.h Cursor.h Desktop.h Dialogs.h DragGump.h EditLists.h Gump.h GumpBlit.h
    GumpManager.h Macros.h MapGump.h MouseInput.h NameBars.h SpeechLine.h SpeechQueue.h TextEntry.h
    TextEntryBase.h UnicodeInput.h)
set(FACE_login LoginFlow.h)
set(FACE_gumps/character CharacterGumps.h)
set(FACE_gumps/interaction InteractionGumps.h Journal.h LocalizedBark.h OverheadText.h SpeechLabel.h SystemMessages.h)
set(FACE_services Help.h ServiceSocket.h)
set(FACE_media Music.h Sound.h SoundPackets.h Video.h)
set(FACE_house HouseCustomization.h)
