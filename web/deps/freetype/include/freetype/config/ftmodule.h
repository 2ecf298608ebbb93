/* The FreeType modules of the browser build: TrueType fonts (the game's
   DejaVu Sans) with their own hinting, rendered anti-aliased. Stands in for
   FreeType's own list, which registers every font format and renderer. */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )

/* EOF */
