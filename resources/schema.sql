-- Venlora site database: tables of the fan site and of its bulletin board.
--
-- Load with:  mariadb <database> < schema.sql
-- Every table is dropped and created again, so the file can be reloaded.
--
-- Conventions of the site's own tables: publish flags are the texts 'Y' / 'N',
-- server-side times are DATETIME, dates typed by people (birthdays, release
-- dates, news dates) are kept as text.  The bulletin-board tables (ibf_*)
-- store times as unix seconds in integer columns, 0 meaning "no date".
-- Every NOT NULL column carries a default, because several of the console's
-- INSERT statements leave columns out and the server runs in strict mode.

SET NAMES utf8mb4;
SET @saved_sql_notes = @@SESSION.sql_notes, SESSION sql_notes = 0;

DROP TABLE IF EXISTS `users`;
DROP TABLE IF EXISTS `disks`;
DROP TABLE IF EXISTS `songs`;
DROP TABLE IF EXISTS `article`;
DROP TABLE IF EXISTS `news`;
DROP TABLE IF EXISTS `star`;
DROP TABLE IF EXISTS `photo`;
DROP TABLE IF EXISTS `votes`;
DROP TABLE IF EXISTS `votesubitems`;
DROP TABLE IF EXISTS `ibf_announcements`;
DROP TABLE IF EXISTS `ibf_cache_store`;
DROP TABLE IF EXISTS `ibf_members`;
DROP TABLE IF EXISTS `ibf_topics`;
DROP TABLE IF EXISTS `ibf_leagues`;
DROP TABLE IF EXISTS `ibf_forums`;

SET SESSION sql_notes = @saved_sql_notes;

-- ---------------------------------------------------------------------------
-- Site administrators.  power is a signed 32-bit rights mask (bit 31 makes it
-- negative); color is 0x00BBGGRR, -16777216 meaning "automatic".
-- ---------------------------------------------------------------------------
CREATE TABLE `users` (
  `id`           INT          NOT NULL AUTO_INCREMENT,
  `name`         VARCHAR(64)  NOT NULL DEFAULT '',
  `password`     VARCHAR(64)  NOT NULL DEFAULT '',
  `sex`          CHAR(1)      NOT NULL DEFAULT 'M',
  `email`        VARCHAR(128) NOT NULL DEFAULT '',
  `birthday`     VARCHAR(64)  NOT NULL DEFAULT '',
  `color`        INT          NOT NULL DEFAULT -16777216,
  `regtime`      DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `regip`        VARCHAR(64)  NOT NULL DEFAULT '127.0.0.1',
  `power`        INT          NOT NULL DEFAULT 0,
  `websitename`  VARCHAR(128) NOT NULL DEFAULT '',
  `websiteurl`   VARCHAR(255) NOT NULL DEFAULT '',
  `websiteemail` VARCHAR(128) NOT NULL DEFAULT '',
  `signature`    TEXT         NOT NULL DEFAULT '',
  `forum_uid`    INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `idx_users_name` (`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Albums, plus the fixed rows that serve as song categories (10, 11, 15, 16,
-- 20-23).  language holds a language code (1-4) or an album-kind code (5-12).
-- publishtime is free text as typed.
-- ---------------------------------------------------------------------------
CREATE TABLE `disks` (
  `id`          INT              NOT NULL AUTO_INCREMENT,
  `name`        VARCHAR(255)     NOT NULL DEFAULT '',
  `sn`          VARCHAR(64)      NOT NULL DEFAULT '',
  `language`    TINYINT UNSIGNED NOT NULL DEFAULT 0,
  `publishtime` VARCHAR(64)      NOT NULL DEFAULT '',
  `coverurl`    TEXT             NOT NULL DEFAULT '',
  `writing`     TEXT             NOT NULL DEFAULT '',
  `description` TEXT             NOT NULL DEFAULT '',
  `enable`      TINYINT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `idx_disks_enable_language` (`enable`, `language`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Songs, music videos and media files; diskid points at an album or at a
-- category row of disks (no foreign key: deleting an album keeps its songs).
-- songtype: 1 MP3, 2 Midi, 3 Wav, 4 Mpg, 5 Rm, 6 Wma, 7 Wmv, 8 Mov.
-- ---------------------------------------------------------------------------
CREATE TABLE `songs` (
  `id`          INT              NOT NULL AUTO_INCREMENT,
  `diskid`      INT              NOT NULL DEFAULT 0,
  `name`        VARCHAR(255)     NOT NULL DEFAULT '',
  `singer`      VARCHAR(255)     NOT NULL DEFAULT '',
  `composer`    VARCHAR(255)     NOT NULL DEFAULT '',
  `lyricist`    VARCHAR(255)     NOT NULL DEFAULT '',
  `arranger`    VARCHAR(255)     NOT NULL DEFAULT '',
  `lyric`       TEXT             NOT NULL DEFAULT '',
  `language`    TINYINT UNSIGNED NOT NULL DEFAULT 0,
  `songtype`    INT              NOT NULL DEFAULT 0,
  `songurl`     VARCHAR(1024)    NOT NULL DEFAULT '',
  `songsize`    VARCHAR(64)      NOT NULL DEFAULT '',
  `publishtime` VARCHAR(64)      NOT NULL DEFAULT '',
  `accessnum1`  INT              NOT NULL DEFAULT 0,
  `accessnum2`  INT              NOT NULL DEFAULT 0,
  `accessnum3`  INT              NOT NULL DEFAULT 0,
  `reserve`     TEXT             NOT NULL DEFAULT '',
  `enable`      TINYINT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `idx_songs_diskid` (`diskid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Articles of every kind (type): 1-4, 8, 9 fan articles, 21 schedule,
-- 22 programme guide, 23 recent topics, 100 update history, 200 quotations.
-- posttime is a server DATETIME; '0000-00-00 00:00:00' is accepted (the
-- server's sql_mode does not forbid zero dates).
-- ---------------------------------------------------------------------------
CREATE TABLE `article` (
  `id`       INT          NOT NULL AUTO_INCREMENT,
  `type`     SMALLINT     NOT NULL DEFAULT 0,
  `name`     VARCHAR(128) NOT NULL DEFAULT '',
  `email`    VARCHAR(128) NOT NULL DEFAULT '',
  `title`    VARCHAR(255) NOT NULL DEFAULT '',
  `extra`    VARCHAR(255) NOT NULL DEFAULT '',
  `posttime` DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `publish`  CHAR(1)      NOT NULL DEFAULT 'N',
  `new`      CHAR(1)      NOT NULL DEFAULT '',
  `viewnum`  INT          NOT NULL DEFAULT 0,
  `content`  MEDIUMTEXT   NOT NULL DEFAULT '',
  PRIMARY KEY (`id`),
  KEY `idx_article_type` (`type`, `posttime`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- News items.  newsdate is the text 'yyyy-mm-dd'; posttime is stamped by the
-- server.  publish is 'Y', 'N', or '' for an item entered but never released.
-- ---------------------------------------------------------------------------
CREATE TABLE `news` (
  `id`        INT          NOT NULL AUTO_INCREMENT,
  `poster`    INT          NOT NULL DEFAULT 0,
  `name`      VARCHAR(64)  NOT NULL DEFAULT '',
  `email`     VARCHAR(128) NOT NULL DEFAULT '',
  `title`     VARCHAR(255) NOT NULL DEFAULT '',
  `image`     CHAR(1)      NOT NULL DEFAULT 'N',
  `imagefile` VARCHAR(255) NOT NULL DEFAULT '',
  `newsdate`  VARCHAR(10)  NOT NULL DEFAULT '',
  `newskey`   VARCHAR(128) NOT NULL DEFAULT '',
  `posttime`  DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `fromip`    VARCHAR(64)  NOT NULL DEFAULT '',
  `viewnum`   INT          NOT NULL DEFAULT 0,
  `publish`   CHAR(1)      NOT NULL DEFAULT '',
  `content`   MEDIUMTEXT   NOT NULL DEFAULT '',
  PRIMARY KEY (`id`),
  KEY `idx_news_newsdate` (`newsdate`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Fan-star profiles.  The key is signed: row -1 is the profile template.
-- regtime is the application time (server DATETIME); birthday and hyear
-- are text as typed.
-- ---------------------------------------------------------------------------
CREATE TABLE `star` (
  `id`         INT          NOT NULL AUTO_INCREMENT,
  `starno`     VARCHAR(32)  NOT NULL DEFAULT '',
  `name`       VARCHAR(64)  NOT NULL DEFAULT '',
  `sex`        CHAR(1)      NOT NULL DEFAULT 'M',
  `birthday`   VARCHAR(64)  NOT NULL DEFAULT '',
  `clime`      VARCHAR(128) NOT NULL DEFAULT '',
  `address`    VARCHAR(255) NOT NULL DEFAULT '',
  `postalcode` VARCHAR(16)  NOT NULL DEFAULT '',
  `telephone`  VARCHAR(64)  NOT NULL DEFAULT '',
  `likes`      TEXT         NOT NULL DEFAULT '',
  `nickname`   VARCHAR(64)  NOT NULL DEFAULT '',
  `wyear`      INT          NOT NULL DEFAULT 0,
  `oicq`       VARCHAR(32)  NOT NULL DEFAULT '',
  `icq`        VARCHAR(32)  NOT NULL DEFAULT '',
  `msn`        VARCHAR(128) NOT NULL DEFAULT '',
  `email`      VARCHAR(128) NOT NULL DEFAULT '',
  `hyear`      VARCHAR(8)   NOT NULL DEFAULT '',
  `disc`       VARCHAR(255) NOT NULL DEFAULT '',
  `song`       VARCHAR(255) NOT NULL DEFAULT '',
  `hlike`      TEXT         NOT NULL DEFAULT '',
  `allure`     TEXT         NOT NULL DEFAULT '',
  `leave`      TEXT         NOT NULL DEFAULT '',
  `photo`      VARCHAR(255) NOT NULL DEFAULT '',
  `regtime`    DATETIME     NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `publish`    CHAR(1)      NOT NULL DEFAULT 'N',
  `content`    MEDIUMTEXT   NOT NULL DEFAULT '',
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Photo gallery tree: type '1' = category, '2' = album.  pid is the parent
-- category (0 = top level).  For albums, filename is the '|'-joined list of
-- photo files and childcount their number.  date is free text.
-- ---------------------------------------------------------------------------
CREATE TABLE `photo` (
  `id`         INT          NOT NULL AUTO_INCREMENT,
  `pid`        INT          NOT NULL DEFAULT 0,
  `type`       CHAR(1)      NOT NULL DEFAULT '1',
  `childcount` INT          NOT NULL DEFAULT 0,
  `name`       VARCHAR(255) NOT NULL DEFAULT '',
  `filepath`   VARCHAR(255) NOT NULL DEFAULT '',
  `filename`   MEDIUMTEXT   NOT NULL DEFAULT '',
  `copyright`  TEXT         NOT NULL DEFAULT '',
  `date`       VARCHAR(64)  NOT NULL DEFAULT '',
  PRIMARY KEY (`id`),
  KEY `idx_photo_type_pid` (`type`, `pid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Polls.  flag bit 0 = multiple choice, bit 2 = anonymous voting allowed;
-- enable 1/0.  starttime is stamped by the server when the poll is created.
-- ---------------------------------------------------------------------------
CREATE TABLE `votes` (
  `id`        INT              NOT NULL AUTO_INCREMENT,
  `name`      VARCHAR(255)     NOT NULL DEFAULT '',
  `starttime` DATETIME         NOT NULL DEFAULT CURRENT_TIMESTAMP,
  `flag`      INT              NOT NULL DEFAULT 0,
  `enable`    TINYINT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `votesubitems` (
  `id`           INT          NOT NULL AUTO_INCREMENT,
  `voteid`       INT          NOT NULL DEFAULT 0,
  `name`         VARCHAR(255) NOT NULL DEFAULT '',
  `subitemvalue` INT          NOT NULL DEFAULT 0,
  `votenum`      INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `idx_votesubitems_voteid` (`voteid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Bulletin board.  All times are unix seconds (signed INT, 0 = none).
-- announce_forum is '*' for every forum or a comma-separated list of ids.
-- ---------------------------------------------------------------------------
CREATE TABLE `ibf_announcements` (
  `announce_id`           INT              NOT NULL AUTO_INCREMENT,
  `announce_title`        VARCHAR(255)     NOT NULL DEFAULT '',
  `announce_post`         MEDIUMTEXT       NOT NULL DEFAULT '',
  `announce_forum`        TEXT             NOT NULL DEFAULT '',
  `announce_member_id`    INT              NOT NULL DEFAULT 0,
  `announce_html_enabled` TINYINT UNSIGNED NOT NULL DEFAULT 0,
  `announce_views`        INT              NOT NULL DEFAULT 0,
  `announce_start`        INT              NOT NULL DEFAULT 0,
  `announce_end`          INT              NOT NULL DEFAULT 0,
  `announce_active`       TINYINT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (`announce_id`),
  KEY `idx_announce_active_end` (`announce_active`, `announce_end`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `ibf_cache_store` (
  `cs_key`   VARCHAR(255)     NOT NULL DEFAULT '',
  `cs_value` MEDIUMTEXT       NOT NULL DEFAULT '',
  `cs_extra` VARCHAR(255)     NOT NULL DEFAULT '',
  `cs_array` TINYINT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (`cs_key`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `ibf_members` (
  `id`                INT          NOT NULL AUTO_INCREMENT,
  `name`              VARCHAR(255) NOT NULL DEFAULT '',
  `mgroup`            SMALLINT     NOT NULL DEFAULT 3,
  `legacy_password`   VARCHAR(32)  NOT NULL DEFAULT '',
  `email`             VARCHAR(150) NOT NULL DEFAULT '',
  `joined`            INT          NOT NULL DEFAULT 0,
  `ip_address`        VARCHAR(46)  NOT NULL DEFAULT '',
  `gender`            TINYINT      NOT NULL DEFAULT 0,
  `money`             INT          NOT NULL DEFAULT 0,
  `posts`             INT          NOT NULL DEFAULT 0,
  `kernel_posts`      INT          NOT NULL DEFAULT 0,
  `delete_posts`      INT          NOT NULL DEFAULT 0,
  `oicq_number`       VARCHAR(20)  NOT NULL DEFAULT '',
  `title`             VARCHAR(64)  NOT NULL DEFAULT '',
  `allow_admin_mails` TINYINT      NOT NULL DEFAULT 1,
  `time_offset`       VARCHAR(10)  NOT NULL DEFAULT '8',
  `hide_email`        VARCHAR(8)   NOT NULL DEFAULT '1',
  `email_pm`          TINYINT      NOT NULL DEFAULT 1,
  `email_full`        TINYINT      NOT NULL DEFAULT 0,
  `skin`              SMALLINT     NOT NULL DEFAULT 0,
  `warn_level`        INT          NOT NULL DEFAULT 0,
  `warn_lastwarn`     INT          NOT NULL DEFAULT 0,
  `language`          VARCHAR(32)  NOT NULL DEFAULT '',
  `last_post`         INT          NOT NULL DEFAULT 0,
  `restrict_post`     VARCHAR(100) NOT NULL DEFAULT '0',
  `view_sigs`         TINYINT      NOT NULL DEFAULT 1,
  `view_img`          TINYINT      NOT NULL DEFAULT 1,
  `view_avs`          TINYINT      NOT NULL DEFAULT 1,
  `view_pop`          TINYINT      NOT NULL DEFAULT 1,
  `bday_day`          INT          NOT NULL DEFAULT 0,
  `bday_month`        INT          NOT NULL DEFAULT 0,
  `bday_year`         INT          NOT NULL DEFAULT 0,
  `new_msg`           TINYINT      NOT NULL DEFAULT 0,
  `msg_total`         SMALLINT     NOT NULL DEFAULT 0,
  `show_popup`        TINYINT      NOT NULL DEFAULT 0,
  `misc`              VARCHAR(128) NOT NULL DEFAULT '',
  `last_visit`        INT          NOT NULL DEFAULT 0,
  `last_activity`     INT          NOT NULL DEFAULT 0,
  `dst_in_use`        TINYINT      NOT NULL DEFAULT 0,
  `view_prefs`        VARCHAR(64)  NOT NULL DEFAULT '-1&-1',
  `coppa_user`        TINYINT      NOT NULL DEFAULT 0,
  `mod_posts`         VARCHAR(100) NOT NULL DEFAULT '0',
  `auto_track`        VARCHAR(50)  NOT NULL DEFAULT '0',
  `org_perm_id`       VARCHAR(255) NOT NULL DEFAULT '',
  `temp_ban`          VARCHAR(100) NOT NULL DEFAULT '0',
  `deposit`           INT          NOT NULL DEFAULT 0,
  `bank_last_visit`   INT          NOT NULL DEFAULT 0,
  `arcade_ban`        TINYINT      NOT NULL DEFAULT 0,
  `times_played`      INT          NOT NULL DEFAULT 0,
  `login_anonymous`   CHAR(3)      NOT NULL DEFAULT '0&0',
  `ignored_users`     TEXT         NOT NULL DEFAULT '',
  `mgroup_others`     VARCHAR(255) NOT NULL DEFAULT '',
  `member_login_key`  VARCHAR(32)  NOT NULL DEFAULT '',
  `subs_pkg_chosen`   SMALLINT     NOT NULL DEFAULT 0,
  `has_blog`          TINYINT      NOT NULL DEFAULT 0,
  `sub_end`           INT          NOT NULL DEFAULT 0,
  `last_update_money` INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `idx_members_name` (`name`),
  KEY `idx_members_email` (`email`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `ibf_topics` (
  `tid`               BIGINT       NOT NULL AUTO_INCREMENT,
  `title`             VARCHAR(255) NOT NULL DEFAULT '',
  `description`       VARCHAR(255) NOT NULL DEFAULT '',
  `state`             VARCHAR(8)   NOT NULL DEFAULT 'open',
  `posts`             INT          NOT NULL DEFAULT 0,
  `starter_id`        INT          NOT NULL DEFAULT 0,
  `start_date`        INT          NOT NULL DEFAULT 0,
  `last_poster_id`    INT          NOT NULL DEFAULT 0,
  `last_post`         INT          NOT NULL DEFAULT 0,
  `icon_id`           INT          NOT NULL DEFAULT 0,
  `starter_name`      VARCHAR(255) NOT NULL DEFAULT '',
  `last_poster_name`  VARCHAR(255) NOT NULL DEFAULT '',
  `poll_state`        VARCHAR(8)   NOT NULL DEFAULT '0',
  `last_vote`         INT          NOT NULL DEFAULT 0,
  `views`             INT          NOT NULL DEFAULT 0,
  `forum_id`          INT          NOT NULL DEFAULT 0,
  `approved`          TINYINT      NOT NULL DEFAULT 1,
  `author_mode`       TINYINT      NOT NULL DEFAULT 0,
  `pinned`            TINYINT      NOT NULL DEFAULT 0,
  `ann`               TINYINT      NOT NULL DEFAULT 0,
  `kernel`            TINYINT      NOT NULL DEFAULT 0,
  `moved_to`          VARCHAR(64)  NOT NULL DEFAULT '',
  `total_votes`       INT          NOT NULL DEFAULT 0,
  `topic_hasattach`   SMALLINT     NOT NULL DEFAULT 0,
  `topic_firstpost`   INT          NOT NULL DEFAULT 0,
  `topic_queuedposts` INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (`tid`),
  KEY `idx_topics_start_date` (`start_date`),
  KEY `idx_topics_forum_id` (`forum_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- The board's forums: announcements name them by id in announce_forum, topics in forum_id.
CREATE TABLE `ibf_forums` (
  `id`        SMALLINT     NOT NULL DEFAULT 0,
  `name`      VARCHAR(128) NOT NULL DEFAULT '',
  `parent_id` SMALLINT     NOT NULL DEFAULT -1,
  `position`  INT          NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- Friend links: type 0 = text link, 1 = image link (logo is the image).
CREATE TABLE `ibf_leagues` (
  `id`          INT              NOT NULL AUTO_INCREMENT,
  `title`       VARCHAR(255)     NOT NULL DEFAULT '',
  `link`        VARCHAR(255)     NOT NULL DEFAULT '',
  `logo`        VARCHAR(255)     NOT NULL DEFAULT '',
  `description` TEXT             NOT NULL DEFAULT '',
  `type`        TINYINT UNSIGNED NOT NULL DEFAULT 0,
  `position`    INT              NOT NULL DEFAULT 0,
  `enable`      TINYINT UNSIGNED NOT NULL DEFAULT 1,
  PRIMARY KEY (`id`),
  KEY `idx_leagues_type` (`type`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

-- ---------------------------------------------------------------------------
-- Fixed song categories.  They are ordinary disks rows that songs point at
-- through songs.diskid; enable is 0 so that the album list does not show them.
-- Row 10 holds video files and row 11 audio files: their names are what the
-- audio/video list shows in its category column.
-- ---------------------------------------------------------------------------
INSERT INTO `disks` (`id`, `name`, `sn`, `language`, `publishtime`, `coverurl`, `writing`, `description`, `enable`) VALUES
  (10, '视频',           '', 0, '', '', '', '', 0),
  (11, '音频',           '', 0, '', '', '', '', 0),
  (15, 'MTV',            '', 0, '', '', '', '', 0),
  (16, 'Zavu迷K歌',      '', 0, '', '', '', '', 0),
  (20, '单曲',           '', 0, '', '', '', '', 0),
  (21, '翻唱歌曲',       '', 0, '', '', '', '', 0),
  (22, '被翻唱歌曲',     '', 0, '', '', '', '', 0),
  (23, '写给别人的歌曲', '', 0, '', '', '', '', 0);

-- Real albums get ids above the category rows.
ALTER TABLE `disks` AUTO_INCREMENT = 100;
