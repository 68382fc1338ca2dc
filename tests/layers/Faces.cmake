# The public faces of the subsystems: the only headers of a folder that another folder may
# include. core/ and platform/ are open to all; app/ sits on top and nothing includes it.
set(FACE_graphics
    AnimationFrames.h ArtImages.h AsciiFonts.h BackBuffer.h ColorTables.h GumpArt.h
    GumpComposition.h Hues.h LandRaster.h RleBlit.h Screen.h ScreenRect.h Spans.h
    SurfacePrimitives.h TextStyle.h UnicodeFonts.h
    IntRing.h KeptArt.h)
set(FACE_world
    AnimData.h AnimationTicker.h BodyTables.h EffectPackets.h Effects.h HouseDesignState.h
    ItemOperations.h Items.h Light.h Mobile.h MobileFrames.h MultiPreview.h Multis.h ObjectUpdates.h
    ObjectUse.h Pathfinding.h Picking.h SceneGrid.h ServerPresentation.h Terrain.h Tiledata.h
    TransparencyCircle.h UpdateRange.h View.h Walking.h WarMode.h Weather.h WorldHooks.h
    WorldLists.h WorldObject.h WorldObservers.h WorldPackets.h)
set(FACE_net
    Dispatcher.h GameConnection.h Packet.h PacketBuilders.h PacketIds.h Socket.h)
set(FACE_ui
    ChoiceLists.h Controls.h Cursor.h Desktop.h Dialogs.h DragGump.h DumbGump.h EditLists.h Gump.h GumpBlit.h
    GumpKind.h GumpManager.h GumpRegistry.h Macros.h MapGump.h MouseInput.h NameBars.h SpeechLine.h
    ResizeGump.h SpeechQueue.h Targeting.h TextEntry.h TextEntryBase.h UiHooks.h UnicodeInput.h WindowServices.h
    Widgets.h MacroEditor.h CommandMenu.h
    WindowPress.h)
set(FACE_login CharacterCreation.h LoginFlow.h VideoGump.h)
set(FACE_gumps/character CharacterGumps.h IconGumps.h SpellbookGump.h Spells.h ObjectProperties.h
    HueGump.h)
set(FACE_gumps/interaction BookGump.h InteractionGumps.h InteractionPackets.h Journal.h
    LocalizedBark.h OverheadText.h SpeechLabel.h SystemMessages.h BulletinBoard.h
    GenericGump.h)
set(FACE_html Html.h)
set(FACE_services Help.h ServiceSocket.h Browser.h PopupText.h GmQueue.h)
set(FACE_media Music.h Sound.h SoundPackets.h Video.h VideoSequence.h)
set(FACE_house HouseCustomization.h)
