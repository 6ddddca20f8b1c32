#pragma once
// Named values of the coded fields of NIFF records, in the order of the
// format's own header. The library never tests them; the import and export
// do. Codes that have a "none" or "default" member count from 0, the others
// from 1.

// niffDefaultValues tupletGroupingSymbol
enum { deftupsymbNone = 0, deftupsymbNumberOnly = 1, deftupsymbNumberBrokenSlur = 2, deftupsymbNumberOutsideSlur = 3, deftupsymbNumberInsideSlur = 4, deftupsymbNumberBrokenBracket = 5, deftupsymbNumberOutsideBracket = 6, deftupsymbNumberInsideBracket = 7 };
// niffDefaultValues tupletNumberStyle
enum { deftupnumNone = 0, deftupnumFirstNumberOnly = 1, deftupnumTwoNumbersColon = 2, deftupnumStringOverride = 3 };
// niffFontDescription where: the font is installed
enum { fontKnown = -1 };
// niffFontDescription style (bits)
enum { fontstylePlain = 0, fontstyleBold = 1, fontstyleItalic = 2, fontstyleUnderscored = 4 };
// niffNiffInfo programType
enum { progtypeNone = 0, progtypeEngraving = 1, progtypeScanning = 2, progtypeMidiInterpreter = 3, progtypeSequencer = 4, progtypeResearch = 5, progtypeEducational = 6 };
// niffNiffInfo standardUnits
enum { unitsNoUnits = 0, unitsInches = 1, unitsCentimeters = 2, unitsPoints = 3 };
// niffStaffGrouping groupingType
enum { stgrpVertLine = 1, stgrpBrace = 2, stgrpBracket = 3 };
// niffTimeSlice type
enum { tsMeasureStart = 1, tsEvent = 2 };
// niffAccidental shape
enum { accDoubleFlat = 1, accFlat = 2, accNatural = 3, accSharp = 4, accDoubleSharp = 5, accQuarterToneFlat = 6, acc3QuarterTonesFlat = 7, accQuarterToneSharp = 8, accThreeQuarterTonesSharp = 9 };
// niffAltEndingGraphic bracketShape
enum { altendNoDownjog = 0, altendDownjogBeginning = 1, altendDownjogEnd = 2, altendDownjogBegAndEnd = 3 };
// niffArpeggio shape
enum { arpeggWavyLine = 1, arpeggVertSlur = 2 };
// niffArticulation shape
enum { artStrongAccent = 1, artMediumAccent = 2, artLightAccent = 3, artStaccato = 4, artDownBow = 5, artUpBow = 6, artHarmonic = 7, artFermata = 8, artArsisSign = 9, artThesisSign = 10, artPlusSign = 11, artVerticalFilledWedge = 12, artDoubleTonguing = 13, artTripleTonguing = 14, artSnapPizzicato = 15 };
// niffBarline type
enum { bartypeThin = 1, bartypeThick = 2 };
// niffBarline extendsTo
enum { barextThruLastStaff = 1, barextThruSpace = 2, barextBetweenStaves = 3 };
// niffClef shape
enum { clefshapeGclef = 1, clefshapeFclef = 2, clefshapeCclef = 3, clefshapePercussion = 4, clefshapeDoubleGclef = 5, clefshapeGuitarTab = 6 };
// niffClef octaveNumber
enum { clefoctNoNumber = 0, clefoct8Above = 1, clefoct8Below = 2, clefoct15Above = 3, clefoct15Below = 4 };
// niffDynamic code
enum { dynpppp = 1, dynppp = 2, dynpp = 3, dynp = 4, dynmp = 5, dynmf = 6, dynf = 7, dynff = 8, dynfff = 9, dynffff = 10, dynsp = 11, dynsf = 12, dynsfz = 13, dynfz = 14, dynfp = 15, dyncresc = 16, dyncrescendo = 17, dyndim = 18, dyndiminuendo = 19 };
// niffFingering shape
enum { finger0 = 0, finger1 = 1, finger2 = 2, finger3 = 3, finger4 = 4, finger5 = 5 };
// niffHairpin direction
enum { hairpinOpenLeft = 1, hairpinOpenRight = 2 };
// niffLine shape
enum { lineOrdinary = 1, lineArrowhead = 2, lineDownjog = 3, lineUpjog = 4 };
// niffMeasureNumbering numberWhichMeasures
enum { measnumwhichNone = 0, measnumwhichFreqField = 1, measnumwhichEachSystem = 2, measnumwhichStartOfPage = 3 };
// niffMeasureNumbering horizontalCentering
enum { measnumwhereCentered = 1, measnumwhereToLeft = 2, measnumwhereToRight = 3, measnumwhereSystemStart = 4 };
// niffMeasureNumbering aboveOrBelow
enum { measnumstaffAbove = 1, measnumstaffBelow = 2 };
// niffMeasureNumbering enclosure
enum { measnumencNone = 0, measnumencBox = 1, measnumencCircle = 2 };
// niffNotehead shape
enum { noteshapeBreve = 1, noteshapeWhole = 2, noteshapeHalf = 3, noteshapeFilled = 4, noteshapeOpenDiamond = 5, noteshapeSolidDiamond = 6, noteshapeX = 7, noteshapeOpenX = 8, noteshapeGuitarSlash = 9, noteshapeOpenGuitarSlash = 10, noteshapeFilledSquare = 11, noteshapeOpenSquare = 12, noteshapeFilledTriangle = 13, noteshapeOpenTriangle = 14 };
// niffOctaveSign aboveOrBelow
enum { octaveAbove = 1, octaveBelow = 2 };
// niffOctaveSign type
enum { octavetypeTransposed = 1, octavetypeDoubled = 2 };
// niffOrnament shape
enum { ornMordent = 1, ornInvertedMordent = 2, ornDoubleMordent = 3, ornInvertedDoubleMordent = 4, ornTurn = 5, ornInvertedTurn = 6, ornTr = 7, ornTrill2Bumps = 8, ornTrill3Bumps = 9, ornTrillLong = 10, ornTrillLongUphook = 11, ornTrillLongDownhook = 12 };
// niffParenthesis shape
enum { parenLeftParen = 1, parenRightParen = 2, parenLeftBrace = 3, parentRightBrace = 4, parenLeftBracket = 5, parenRightBracket = 6, parenLeftRightParen = 7, parenLeftRightBrace = 8, parenLeftRightBracket = 9 };
// niffPedalPiano shape
enum { pedalpianoNone = 0, pedalpianoPedGraphic = 1, pedalpianoAsterisk = 2, pedalpianoAlternateEnd = 3, pedalpianoHorizUpjog = 4, pedalpianoHorizDownjog = 5, pedalpianoUpslantUpjog = 6, pedalpianoUpslantDownjog = 7, pedalpianoNotch = 8, pedalpianoUnaCorda = 9, pedalpianoTreCorde = 10, pedalpianoSP = 11 };
// niffPedalOrgan shape
enum { pedalorganHeelU = 1, pedalorganHeelO = 2, pedalorganToeUp = 3, pedalOrganToeDown = 4 };
// niffRehearsalMark enclosure
enum { rehearsalencNone = 0, rehearsalencBox = 1, rehearsalencCircle = 2 };
// niffRepeatSign graphicalCode
enum { repeatgrNone = 0, repeatgrSegno = 1, repeatgrCoda = 2, repeatgrSlash1 = 3, repeatgrSlash2 = 4, repeatgrSlash3 = 5, repeatgrSlash2wDots = 6, repeatgrSlash1wDots = 7, repeatgrSlash1wDotsBar = 8, repeatgrSlash2wDotsBar = 9, repeatgrDots = 10, repeatgrDC = 11, repeatgrDCalFine = 12, repeatgrDCalSegno = 13, repeatgrDCalSegnoCoda = 14, repeatgrDS = 15, repeatgrDSalFine = 16, repeatgrFine = 17, repeatgrCodaText = 18 };
// niffRepeatSign logicalCode
enum { repeatlogNone = 0, repeatlogBeginning = 1, repeatlogEndSection = 2, repeatlogprevBeat = 3, repeatlogprevMeasure = 4, repeatlogprev2Measures = 5, repeatlogWords = 6, repeatlogChord = 7 };
// niffRest shape
enum { restBreve = 1, restWhole = 2, restHalf = 3, restQuarter = 4, restEighth = 5, rest16th = 6, rest32nd = 7, rest64th = 8, rest128th = 9, rest256th = 10, restMult4measures = 11, restMultHzBar = 12, restMultSlantedBar = 13, restVocalComma = 14, restVocal2Slashes = 15 };
// niffSystemSeparation where
enum { systsepLeftMargin = 1, systsepRightMargin = 2 };
// tag ArticDirection
enum { articUp = 1, articDown = 2 };
// tag FannedBeam
enum { fanbeamExpanding = 1, fanbeamShrinking = 2 };
// tag LineQuality
enum { linequalNoLine = 0, linequalDotted = 1, linequalDashed = 2, linequalWavy = 3 };
// tag Ossia
enum { ossiaDisplayOnly = 1, ossiaPlayback = 2 };
// tag TieDirection
enum { tieRoundedAbove = 1, tieRoundedBelow = 2 };
// tag NumberStyle
enum { numstyleDefault = 0, numstyleFirstNumOnly = 1, numstyle2NumsWithColon = 2, numstyleNumString = 3, numstyleNoNumber = 4 };
// tag LogicalPlacement horizontal
enum { logplaceHDefault = 0, logplaceHLeft = 1, logplaceHRight = 2, logplaceHStemside = 3, logplaceHNoteside = 4, logplaceHCentered = 5 };
// tag LogicalPlacement vertical
enum { logplaceVDefault = 0, logplaceVAbove = 1, logplaceVBelow = 2, logplaceVStemside = 3, logplaceVNoteside = 4, logplaceVCentered = 5 };
// tag LogicalPlacement proximity
enum { logplaceProxDefault = 0, logplaceProxAligned = 1, logplaceProxOffset = 2 };
// tag PartDescOverride: no channel, no cable
enum { MIDIchannelNone = -1 };
enum { MIDIcableNone = -1 };
// tag RefPtOverride anchor_h and dependent_h
enum { refptHDefault = 0, refptHLeft = 1, refptHRight = 2, refptHCenter = 3 };
// tag RefPtOverride anchor_v and dependent_v
enum { refptVDefault = 0, refptVTop = 1, refptVBottom = 2, refptVCenter = 3 };
// tag TupletDesc groupingSymbol
enum { tupletgrpDefault = 0, tupletgrpNumOnly = 1, tupletgrpNumBrokenSlur = 2, tupletgrpNumOutsideSlur = 3, tupletgrpNumInsideSlur = 4, tupletgrpNumBrokenBracket = 5, tupletgrpNumOutsideBracket = 6, tupletgrpNumInsideBracket = 7, tupletgrpBracketOnly = 8, tupletgrpSlurOnly = 9, tupletgrpNoSymbol = 10 };
