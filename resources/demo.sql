-- Venlora demo content: a small fan site for the singer Zavu.
--
-- Load after schema.sql:  mariadb <database> < demo.sql
-- The users table is left empty on purpose; the demo setup creates the
-- administrator account itself.  News, topics and announcements are dated
-- relative to the server clock so that the default views always show them.
-- All people, albums, songs and sites below are made up.

SET NAMES utf8mb4;

-- ===========================================================================
-- Albums (song categories 10-23 are created by schema.sql)
-- ===========================================================================
INSERT INTO `disks` (`id`, `name`, `sn`, `language`, `publishtime`, `coverurl`, `writing`, `description`, `enable`) VALUES
  (100, '候鸟', 'ZV-2003-001', 1, '2003-09-18',
   'http://www.zavu.example.com/images/disks/houniao_front.jpg|http://www.zavu.example.com/images/disks/houniao_back.jpg',
   'Zavu首张国语专辑。十首关于离开与归来的歌，写给每一个在城市里迁徙的人。',
   '曲目|10首\r\n制作人|陈默\r\n备注|首批附赠手写歌词卡', 1),
  (101, '城南夜曲', 'ZV-2005-002', 2, '2005-04-22',
   'http://www.zavu.example.com/images/disks/chengnan.jpg',
   '第一次用粤语唱歌，把旧城的夜晚慢慢写进旋律里。',
   '曲目|9首\r\n录音|香港·半岛录音室', 1),
  (102, 'Paper Moon', 'ZV-2006-003', 3, '2006-11-03',
   'http://www.zavu.example.com/images/disks/papermoon.jpg',
   '全英文创作专辑，原声吉他与弦乐的简单组合。',
   '曲目|8首\r\n混音|伦敦 Blue Room Studio', 1),
  (103, '阿嬷的灶脚', 'ZV-2007-004', 4, '2007-06-15',
   'http://www.zavu.example.com/images/disks/amadezaojiao.jpg',
   '献给外婆的台语专辑，收录童年记忆里的厨房、港口与夏天。',
   '曲目|8首\r\n备注|限量版附外婆老照片明信片', 1),
  (104, '微光·十年精选', 'ZV-2008-005', 8, '2008-01-10',
   'http://www.zavu.example.com/images/disks/weiguang_best.jpg|http://www.zavu.example.com/images/disks/weiguang_best_cd2.jpg',
   '出道十年精选，双CD收录22首代表作及新歌《微光》。',
   '曲目|22首（2CD）\r\n新歌|微光\r\n备注|首批附赠十年写真小册', 1),
  (105, '微光巡回演唱会 Live', 'ZV-2008-006', 9, '2008-10-01',
   'http://www.zavu.example.com/images/disks/weiguang_live.jpg',
   '微光巡回演唱会北京站全程收录，DVD+2CD。',
   '格式|DVD9 + 2CD\r\n时长|约150分钟', 1),
  (106, '风起时（电台宣传版）', 'ZV-PROMO-07', 5, '2007-03',
   '', '仅供电台播放的宣传单曲，未公开发行。', '备注|非卖品', 0);

-- ===========================================================================
-- Songs of the albums
-- ===========================================================================
INSERT INTO `songs` (`diskid`, `name`, `singer`, `composer`, `lyricist`, `arranger`, `lyric`, `language`, `songtype`, `songurl`, `songsize`, `publishtime`, `accessnum1`, `accessnum2`, `accessnum3`, `reserve`, `enable`) VALUES
  (100, '候鸟', 'Zavu', 'Zavu', '林一舟', '陈默',
   '天还没亮 我就收拾好行囊\r\n把你的名字 折进口袋的中央\r\n候鸟不问远方 只记得回来的方向\r\n\r\n如果冬天太长 就在我肩上睡一场',
   1, 1, 'http://www.zavu.example.com/music/houniao/01.mp3', '4.2MB', '2003-09-18', 15320, 2110, 480, '专辑主打歌', 1),
  (100, '北方以北', 'Zavu', '许岚', '林一舟', '陈默',
   '火车穿过没有名字的站\r\n窗外的雪 比想念还要慢',
   1, 1, 'http://www.zavu.example.com/music/houniao/03.mp3', '3.9MB', '2003-09-18', 8731, 902, 131, '', 1),
  (100, '晚安，旧城', 'Zavu', 'Zavu', '苏小满', '黄启明',
   '路灯一盏一盏 替我说晚安\r\n旧城还醒着 我却要走了',
   1, 1, 'http://www.zavu.example.com/music/houniao/07.mp3', '4.6MB', '2003-09-18', 6012, 640, 77, '', 1),
  (101, '城南夜曲', 'Zavu', 'Zavu', '梁子谦', '何家乐',
   '城南嘅街灯 照住我同你\r\n行过咗几多个 落雨嘅晚黑',
   2, 1, 'http://www.zavu.example.com/music/chengnan/01.mp3', '4.4MB', '2005-04-22', 9120, 1033, 206, '粤语主打', 1),
  (101, '夜航船', 'Zavu', '何家乐', '梁子谦', '何家乐',
   '夜航船 载住一海嘅星\r\n你喺岸边 我喺风里',
   2, 1, 'http://www.zavu.example.com/music/chengnan/04.mp3', '3.7MB', '2005-04-22', 4410, 388, 52, '', 1),
  (102, 'Paper Moon', 'Zavu', 'Zavu', 'Zavu / Emma Hart', 'Tom Wells',
   'Hang a paper moon above my bed\r\nSo the night won''t feel so dark instead',
   3, 1, 'http://www.zavu.example.com/music/papermoon/01.mp3', '3.8MB', '2006-11-03', 5270, 611, 95, '', 1),
  (102, 'Rainy Tuesday', 'Zavu', 'Zavu', 'Emma Hart', 'Tom Wells',
   'Rainy Tuesday, coffee''s getting cold\r\nEvery song I write still sounds like home',
   3, 1, 'http://www.zavu.example.com/music/papermoon/05.mp3', '3.5MB', '2006-11-03', 3304, 290, 41, '', 1),
  (103, '阿嬷的灶脚', 'Zavu', 'Zavu', '郑文雄', '陈默',
   '阿嬷的灶脚 永远有一葩火\r\n番薯糜的芳味 飘过规个巷仔',
   4, 1, 'http://www.zavu.example.com/music/amadezaojiao/01.mp3', '4.1MB', '2007-06-15', 7150, 820, 133, '台语主打', 1),
  (103, '港边的风', 'Zavu', '郑文雄', '郑文雄', '黄启明',
   '港边的风 吹过阮的少年时\r\n船螺声声 叫着出外的人',
   4, 1, 'http://www.zavu.example.com/music/amadezaojiao/03.mp3', '3.6MB', '2007-06-15', 2980, 254, 36, '', 1),
  (104, '微光', 'Zavu', 'Zavu', '林一舟', '陈默',
   '再暗的夜 也有一点微光\r\n是你站在那里 替我把路照亮',
   1, 1, 'http://www.zavu.example.com/music/best/01.mp3', '4.8MB', '2008-01-10', 21300, 3120, 902, '精选集新歌', 1),
  (104, '候鸟（2008重新录音版）', 'Zavu', 'Zavu', '林一舟', '陈默', '',
   1, 1, 'http://www.zavu.example.com/music/best/02.mp3', '4.3MB', '2008-01-10', 3402, 311, 27, '重新编曲录音', 1),
  (105, '微光（Live）', 'Zavu', 'Zavu', '林一舟', '陈默', '',
   1, 5, 'http://www.zavu.example.com/music/live/01.rm', '6.1MB', '2008-10-01', 2211, 199, 18, '北京站现场', 1),
  (105, '城南夜曲（Live）', 'Zavu', 'Zavu', '梁子谦', '何家乐', '',
   2, 5, 'http://www.zavu.example.com/music/live/07.rm', '5.8MB', '2008-10-01', 1508, 143, 9, '北京站现场', 1),
  (106, '风起时（电台版）', 'Zavu', 'Zavu', '苏小满', '黄启明', '',
   1, 1, '', '', '2007-03', 0, 0, 0, '电台宣传用，未公开', 1);

-- ===========================================================================
-- Songs of the fixed categories
-- ===========================================================================
INSERT INTO `songs` (`diskid`, `name`, `singer`, `composer`, `lyricist`, `arranger`, `lyric`, `language`, `songtype`, `songurl`, `songsize`, `publishtime`, `accessnum1`, `accessnum2`, `accessnum3`, `reserve`, `enable`) VALUES
  -- 20: singles
  (20, '风起时', 'Zavu', 'Zavu', '苏小满', '黄启明',
   '风起时 我想起你\r\n像一封没写完的信',
   1, 1, 'http://www.zavu.example.com/music/single/fengqishi.mp3', '4.0MB', '2007-03-20', 6620, 701, 88, '网络首发单曲', 1),
  (20, '夏天的尾巴', 'Zavu', '许岚', '林一舟', '陈默',
   '抓住夏天的尾巴 把蝉声装进玻璃瓶',
   1, 1, 'http://www.zavu.example.com/music/single/xiatian.mp3', '3.8MB', '2009-07-01', 2440, 260, 31, '', 1),
  -- 21: songs Zavu covered (singer = first performer)
  (21, '海上花开', '梅若岚', '丁远山', '丁远山', '陈默', '',
   1, 1, 'http://www.zavu.example.com/music/cover/haishanghuakai.mp3', '4.1MB', '2004-12-24', 3870, 401, 44, '2004跨年演唱会翻唱', 1),
  (21, '雨巷故人', '关文静', '罗家辉', '关文静', '何家乐', '',
   2, 1, 'http://www.zavu.example.com/music/cover/yuxiang.mp3', '3.6MB', '2006-05-02', 1905, 177, 20, '电台节目现场翻唱', 1),
  -- 22: Zavu's songs covered by others (singer = cover singer)
  (22, '候鸟', '白露乐队', 'Zavu', '林一舟', '白露乐队', '',
   1, 1, 'http://www.zavu.example.com/music/covered/houniao_bailu.mp3', '4.5MB', '2006-08-08', 2210, 240, 19, '收录于白露乐队专辑《在路上》', 1),
  (22, '北方以北', '周小棠', '许岚', '林一舟', '唐宁', '',
   1, 1, 'http://www.zavu.example.com/music/covered/beifang_zhou.mp3', '3.9MB', '2008-02-14', 1302, 121, 8, '选秀节目翻唱', 1),
  -- 23: songs written for other singers
  (23, '纸飞机', '林夏', 'Zavu', '苏小满', '黄启明', '',
   1, 1, 'http://www.zavu.example.com/music/forothers/zhifeiji.mp3', '3.7MB', '2005-10-10', 2780, 300, 29, '为林夏首张专辑创作', 1),
  (23, 'Lighthouse', 'Amy Chen', 'Zavu', 'Emma Hart', 'Tom Wells', '',
   3, 1, 'http://www.zavu.example.com/music/forothers/lighthouse.mp3', '3.4MB', '2007-09-01', 960, 82, 5, '', 1),
  -- 15: music videos (singer = actors, arranger = director)
  (15, '候鸟 MTV', 'Zavu、程一诺', '', '', '韩冬', '',
   1, 7, 'http://www.zavu.example.com/mtv/houniao.wmv', '23.5MB', '2003-10-01', 12040, 1702, 310, '', 1),
  (15, '城南夜曲 MTV', 'Zavu', '', '', '韩冬', '',
   2, 5, 'http://www.zavu.example.com/mtv/chengnan.rm', '18.2MB', '2005-05-10', 6702, 820, 95, '', 0),
  -- 10: video files, 11: audio files (enable = expired)
  (10, '微光巡回演唱会北京站片段', '', '', '', '', '',
   1, 4, 'http://www.zavu.example.com/media/video/weiguang_beijing.mpg', '56MB', '', 4120, 530, 61, '演唱会第二段落，约8分钟。', 0),
  (10, '2005年颁奖典礼表演', '', '', '', '', '',
   1, 5, 'http://www.zavu.example.com/media/video/award2005.rm', '21MB', '', 2034, 260, 12, '旧链接，文件已失效。', 1),
  (11, '电台专访：聊聊《候鸟》', '', '', '', '', '',
   1, 6, 'http://www.zavu.example.com/media/audio/interview_houniao.wma', '12.6MB', '', 1880, 210, 15, '城市之声电台专访，约30分钟。', 0),
  (11, '候鸟（伴奏）', '', '', '', '', '',
   1, 1, 'http://www.zavu.example.com/media/audio/houniao_inst.mp3', '3.9MB', '', 3310, 402, 40, '歌迷K歌用伴奏。', 0),
  -- 16: fans' karaoke (reserve = singer's e-mail, enable = New icon)
  (16, '候鸟', '小雨点', '', '', '', '',
   1, 1, 'http://www.zavu.example.com/karaoke/houniao_xiaoyudian.mp3', '3.8MB', '', 506, 61, 7, 'xiaoyudian@example.com', 1),
  (16, '北方以北', '蓝色候鸟', '', '', '', '',
   1, 1, 'http://www.zavu.example.com/karaoke/beifang_lansehouniao.mp3', '4.0MB', '', 318, 40, 2, 'blue.migrant@example.net', 0);

-- ===========================================================================
-- Articles
--   1, 2, 3, 8, 9: fan articles (4 is a kind with no view of its own)
--   21 schedule, 22 programme guide, 23 recent topics,
--   100 update history, 200 quotations
-- ===========================================================================
INSERT INTO `article` (`type`, `name`, `email`, `title`, `extra`, `posttime`, `publish`, `new`, `viewnum`, `content`) VALUES
  (1, '蓝色候鸟', 'blue.migrant@example.net', '那个在雪夜里唱歌的人', '写在《候鸟》发行五周年',
   '2008-09-18 22:14:05', 'Y', 'Y', 864,
   '第一次听到《候鸟》是在回家的火车上。\r\n车窗外是很大的雪，耳机里那个声音很轻，却一下子把我拉回了很多年前的冬天。\r\n\r\n后来我去看了他的每一场演唱会。'),
  (1, '小雨点', 'xiaoyudian@example.com', '他教会我慢一点', '',
   '2009-03-02 09:40:00', 'N', '', 12,
   '投稿待审：我眼中的Zavu，是一个永远不着急的人。'),
  (2, '城南旧梦', 'chengnan@example.org', '一把吉他和十年', '相Zavu有弦·第十二期',
   '2008-06-30 20:00:00', 'Y', '', 421,
   '从《候鸟》的木吉他到《Paper Moon》的弦乐，这十年他的编曲越来越简单，也越来越动人。'),
  (3, '微光守护者', 'guardian@example.com', '我们为什么喜欢Zavu', '歌迷座谈会整理稿',
   '2008-12-20 15:30:00', 'Y', 'Y', 537,
   '座谈会上，二十位歌迷分别讲述了自己和Zavu的音乐相遇的故事。'),
  (4, '阿雄', 'axiong@example.net', '听阿嬷的灶脚想起老家', '',
   '2007-07-02 21:05:00', 'Y', '', 98,
   '这张台语专辑让我想起了外婆家的厨房。'),
  (8, 'Quelmar', 'bbs@zavu.example.com', '论坛十万帖纪念：我们一起走过的路', '',
   '2009-01-01 00:00:00', 'Y', '', 1204,
   '感谢每一位在Quelmar论坛留下脚印的朋友。'),
  (9, 'Zavu_fan88', 'fan88@example.com', '《微光·十年精选》乐评：十年一觉', '专辑乐评',
   '2008-01-25 13:12:44', 'Y', '', 702,
   '精选集常常是唱片公司的功课，但这一张不一样：新歌《微光》是整张专辑的灵魂。'),
  (9, '蓝色候鸟', 'blue.migrant@example.net', '台语专辑《阿嬷的灶脚》听后感', '',
   '2007-06-28 23:50:10', 'N', '', 30,
   '第一次听Zavu唱台语，意外地自然。'),

  -- schedule (date only); entries of this year and of earlier years
  (21, 'admin', 'admin@zavu.example.com', '微光巡回演唱会·北京站', '微光巡回演唱会',
   CONCAT(YEAR(CURDATE()), '-03-08 00:00:00'), 'Y', '', 0,
   '北京工人体育馆，晚上7:30开场。'),
  (21, 'admin', 'admin@zavu.example.com', '微光巡回演唱会·上海站', '微光巡回演唱会',
   CONCAT(YEAR(CURDATE()), '-04-19 00:00:00'), 'Y', '', 0,
   '上海大舞台，晚上7:30开场。'),
  (21, 'admin', 'admin@zavu.example.com', '山区小学公益义演', '公益演出',
   CONCAT(YEAR(CURDATE()), '-06-01 00:00:00'), 'N', '', 0,
   '与志愿者一起为山区小学募集图书，时间待定。'),
  (21, 'admin', 'admin@zavu.example.com', '新专辑签售会·广州站', '新专辑签售',
   CONCAT(YEAR(CURDATE()) - 1, '-11-23 00:00:00'), 'Y', '', 0,
   '天河区购书中心，下午2点开始。'),

  -- programme guide (title = programme, extra = station)
  (22, 'admin', 'admin@zavu.example.com', '音乐人物志：Zavu专访', '城市之声电台 FM 99.6',
   CONCAT(YEAR(CURDATE()), '-02-21 21:00:00'), 'Y', '', 0,
   '一小时专访，聊新歌《微光》的创作过程。'),
  (22, 'admin', 'admin@zavu.example.com', '周末音乐现场', '星河卫视',
   CONCAT(YEAR(CURDATE()), '-05-10 20:30:00'), 'Y', '', 0,
   '现场演唱《候鸟》《城南夜曲》两首歌。'),
  (22, 'admin', 'admin@zavu.example.com', '华语金曲榜年终盘点', '东海电视台 综艺频道',
   CONCAT(YEAR(CURDATE()) - 1, '-12-28 19:30:00'), 'Y', '', 0,
   '《微光》入选年度十大金曲。'),

  -- recent topics
  (23, 'admin', 'admin@zavu.example.com', '微光巡回演唱会门票今日开售', '微光巡回演唱会',
   CONCAT(YEAR(CURDATE()), '-01-15 10:00:00'), 'Y', '', 0,
   '各站门票于今天上午10点在各大票务网站同步开售。'),
  (23, 'admin', 'admin@zavu.example.com', '歌迷会十周年聚会报名', '歌迷会',
   CONCAT(YEAR(CURDATE()), '-02-02 18:00:00'), 'Y', '', 0,
   '请在论坛报名帖回帖登记。'),

  -- update history (date only)
  (100, 'admin', 'admin@zavu.example.com', '', '',
   CONCAT(YEAR(CURDATE()), '-01-05 00:00:00'), 'Y', '', 0,
   '新增“微光巡回演唱会”专题页面。'),
  (100, 'admin', 'admin@zavu.example.com', '', '',
   CONCAT(YEAR(CURDATE()), '-02-12 00:00:00'), 'Y', '', 0,
   '照片栏目新增北京站彩排照片12张。'),
  (100, 'admin', 'admin@zavu.example.com', '', '',
   CONCAT(YEAR(CURDATE()) - 1, '-09-18 00:00:00'), 'Y', '', 0,
   '网站改版上线，新增歌迷K歌栏目。'),
  (100, 'admin', 'admin@zavu.example.com', '', '',
   CONCAT(YEAR(CURDATE()) - 2, '-06-15 00:00:00'), 'Y', '', 0,
   '《阿嬷的灶脚》专辑资料及歌词上线。'),

  -- quotations
  (200, 'admin', '', '', '', '2008-03-01 12:00:00', 'Y', '', 0,
   '“歌是写给路上的人听的，听懂的人会停下来，没听懂的人也不要紧，他们还在赶路。”——Zavu'),
  (200, 'admin', '', '', '', '2008-07-16 08:30:00', 'Y', '', 0,
   '“我不怕安静，我怕的是习惯了热闹。”——Zavu，《音乐人物志》访谈'),
  (200, 'admin', '', '', '', '2009-01-10 16:45:00', '', '', 0,
   '“十年很长，长到可以把一首歌唱旧；十年也很短，短到我还没唱完想唱的。”——Zavu');

-- ===========================================================================
-- News: one week of items plus a few older ones
-- ===========================================================================
INSERT INTO `news` (`poster`, `name`, `email`, `title`, `image`, `imagefile`, `newsdate`, `newskey`, `posttime`, `fromip`, `viewnum`, `publish`, `content`) VALUES
  (1, 'admin', 'admin@zavu.example.com', '微光巡回演唱会北京站圆满落幕，三万歌迷大合唱《候鸟》', 'Y', '',
   DATE_FORMAT(CURDATE(), '%Y-%m-%d'), '微光巡回演唱会', NOW() - INTERVAL 2 HOUR, '192.168.1.20', 35, 'N',
   '昨晚，微光巡回演唱会北京站在工人体育馆举行。\r\n安可环节三万名歌迷合唱《候鸟》，Zavu几度哽咽。'),
  (1, 'admin', 'admin@zavu.example.com', '北京站彩排花絮：Zavu亲自调试每一把吉他', 'Y', '',
   DATE_FORMAT(CURDATE() - INTERVAL 1 DAY, '%Y-%m-%d'), '微光巡回演唱会', NOW() - INTERVAL 1 DAY, '192.168.1.20', 128, 'Y',
   '彩排从下午一点持续到晚上九点。'),
  (1, 'admin', 'admin@zavu.example.com', '演唱会官方周边今日起网上预售', 'N', '',
   DATE_FORMAT(CURDATE() - INTERVAL 2 DAY, '%Y-%m-%d'), '微光巡回演唱会', NOW() - INTERVAL 2 DAY, '192.168.1.20', 210, 'Y',
   '周边包括纪念T恤、荧光手环及巡演写真集。'),
  (1, 'admin', 'admin@zavu.example.com', 'Zavu做客城市之声电台，首度谈及新专辑计划', 'N', '',
   DATE_FORMAT(CURDATE() - INTERVAL 3 DAY, '%Y-%m-%d'), '电台专访', NOW() - INTERVAL 3 DAY, '192.168.1.21', 342, 'Y',
   'Zavu透露，下一张专辑将回到最简单的木吉他弹唱。'),
  (1, 'admin', 'admin@zavu.example.com', '山区小学公益义演筹备启动', 'N', '',
   DATE_FORMAT(CURDATE() - INTERVAL 4 DAY, '%Y-%m-%d'), '公益演出', NOW() - INTERVAL 4 DAY, '192.168.1.21', 96, 'Y',
   '歌迷会将同步发起图书募捐活动。'),
  (1, 'admin', 'admin@zavu.example.com', '公益义演志愿者招募（草稿）', 'N', '',
   DATE_FORMAT(CURDATE() - INTERVAL 4 DAY, '%Y-%m-%d'), '公益演出', NOW() - INTERVAL 4 DAY + INTERVAL 3 HOUR, '', 0, '',
   '招募细则待确认后发布。'),
  (1, 'admin', 'admin@zavu.example.com', '《微光》MV入围年度最佳音乐录影带', 'Y', '',
   DATE_FORMAT(CURDATE() - INTERVAL 5 DAY, '%Y-%m-%d'), '颁奖典礼', NOW() - INTERVAL 5 DAY, '192.168.1.20', 411, 'Y',
   '颁奖典礼将于下月举行。'),
  (1, 'admin', 'admin@zavu.example.com', '上海站门票二次开售时间公布', 'N', '',
   DATE_FORMAT(CURDATE() - INTERVAL 6 DAY, '%Y-%m-%d'), '微光巡回演唱会', NOW() - INTERVAL 6 DAY, '192.168.1.20', 530, 'Y',
   '新增看台票将于本周六上午10点开售。'),
  (1, 'admin', 'admin@zavu.example.com', '网站论坛系统升级完成', 'N', '',
   DATE_FORMAT(CURDATE() - INTERVAL 7 DAY, '%Y-%m-%d'), '', NOW() - INTERVAL 7 DAY, '192.168.1.22', 77, 'N',
   '论坛已升级，请大家重新登录。'),
  -- older items for the month / year filters
  (1, 'admin', 'admin@zavu.example.com', '微光巡回演唱会巡演城市正式公布', 'Y', '',
   DATE_FORMAT(CURDATE() - INTERVAL 20 DAY, '%Y-%m-%d'), '微光巡回演唱会', NOW() - INTERVAL 20 DAY, '192.168.1.20', 1820, 'Y',
   '巡演共八站，首站北京。'),
  (1, 'admin', 'admin@zavu.example.com', '《城南夜曲》十周年纪念版黑胶唱片发行', 'Y', '',
   DATE_FORMAT(CURDATE() - INTERVAL 120 DAY, '%Y-%m-%d'), '唱片发行', NOW() - INTERVAL 120 DAY, '192.168.1.20', 960, 'Y',
   '限量发行两千张，附手写编号。'),
  (1, 'admin', 'admin@zavu.example.com', 'Zavu获颁年度最佳创作歌手', 'Y', '',
   DATE_FORMAT(CURDATE() - INTERVAL 400 DAY, '%Y-%m-%d'), '颁奖典礼', NOW() - INTERVAL 400 DAY, '192.168.1.20', 3051, 'Y',
   '这是Zavu第二次获得该奖项。');

-- ===========================================================================
-- Fan stars; row -1 is the profile template used for integrated pages
-- ===========================================================================
INSERT INTO `star` (`id`, `starno`, `name`, `publish`, `content`) VALUES
  (-1, '模板', '管理员', 'N',
   '<html>\r\n<head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"><title>Zavu迷之星 No.<!--StarNO--> <!--Name--></title></head>\r\n<body>\r\n<table class="star" width="600" align="center">\r\n  <tr><th colspan="4">Zavu迷之星 第<!--StarNO-->号（ID <!--ID-->）</th></tr>\r\n  <tr><td>名字</td><td><!--Name--></td><td>昵称</td><td><!--Nickname--></td></tr>\r\n  <tr><td>性别</td><td><!--Sex--></td><td>生日</td><td><!--Birthday--></td></tr>\r\n  <tr><td>省市</td><td><!--Clime--></td><td>邮编</td><td><!--PostalCode--></td></tr>\r\n  <tr><td>地址</td><td colspan="3"><!--Address--></td></tr>\r\n  <tr><td>电话</td><td><!--Telephone--></td><td>Email</td><td><!--Email--></td></tr>\r\n  <tr><td>QQ</td><td><!--QQ--></td><td>MSN</td><td><!--MSN--></td></tr>\r\n  <tr><td>ICQ</td><td><!--Icq--></td><td>开始喜欢Zavu</td><td><!--HYear-->年</td></tr>\r\n  <tr><td>爱好</td><td colspan="3"><!--Likes--></td></tr>\r\n  <tr><td>最喜欢的专辑</td><td><!--Disc--></td><td>最喜欢的歌曲</td><td><!--Song--></td></tr>\r\n  <tr><td>最欣赏Zavu什么</td><td colspan="3"><!--HLike--></td></tr>\r\n  <tr><td>Zavu最吸引你的地方</td><td colspan="3"><!--Allure--></td></tr>\r\n  <tr><td>给大家的留言</td><td colspan="3"><!--Leave--></td></tr>\r\n</table>\r\n</body>\r\n</html>');

INSERT INTO `star` (`id`, `starno`, `name`, `sex`, `birthday`, `clime`, `address`, `postalcode`, `telephone`, `likes`, `nickname`, `wyear`, `oicq`, `icq`, `msn`, `email`, `hyear`, `disc`, `song`, `hlike`, `allure`, `leave`, `photo`, `regtime`, `publish`, `content`) VALUES
  (1, '001', '陈晓蓝', 'F', '1985-11-02', '北京', '北京市朝阳区望京西路88号', '100102', '010-84001234',
   '旅行、摄影、弹吉他', '蓝色候鸟', 0, '10086123', '', 'blue.migrant@example.net', 'blue.migrant@example.net', '2003',
   '候鸟', '北方以北', '他对音乐的坚持。', '声音里的安静。', '愿我们都能像候鸟一样，记得回家的方向。',
   'star/001.jpg', '2008-05-12 20:31:07', 'Y', ''),
  (2, '002', '王子豪', 'M', '1990-03-15', '广东广州', '广州市天河区体育东路12号', '510620', '',
   '篮球、写歌', 'Zavu_fan88', 0, '8812345', '', '', 'fan88@example.com', '2005',
   '城南夜曲', '城南夜曲', '每一首歌都是自己写的。', '现场的感染力。', '一起去看巡回演唱会吧！',
   '', '2008-09-01 13:05:44', 'Y',
   '<html><body><h2>Zavu迷之星 第002号</h2><p>王子豪（Zavu_fan88），广东广州，2005年开始喜欢Zavu。</p><p>最喜欢的歌：城南夜曲</p></body></html>'),
  (3, '', '林雨', 'F', '1995年夏天', '上海', '', '', '',
   '画画、听歌', '小雨点', 0, '', '', '', 'xiaoyudian@example.com', '2008',
   '微光·十年精选', '微光', '温柔。', '歌词。', '第一次申请，请多关照！',
   '', NOW() - INTERVAL 3 DAY, 'N', ''),
  (4, '', '郑文杰', 'M', '1982-07-07', '台湾高雄', '高雄市前镇区', '806', '',
   '钓鱼、台语老歌', '阿雄', 0, '', '123456789', 'axiong@example.net', 'axiong@example.net', '2007',
   '阿嬷的灶脚', '港边的风', '愿意用台语唱歌。', '那种乡愁。', '',
   '', NOW() - INTERVAL 10 DAY, 'N', '');

-- ===========================================================================
-- Photo gallery: categories (type '1') on two levels, albums (type '2')
-- ===========================================================================
INSERT INTO `photo` (`id`, `pid`, `type`, `childcount`, `name`, `filepath`, `filename`, `copyright`, `date`) VALUES
  (1, 0, '1', 0, '演唱会', 'concert', 'gallery.php', '照片版权归Zavu歌迷网所有，转载请注明出处。', '2003-2009'),
  (2, 0, '1', 0, '写真', 'portrait', 'gallery.php', '写真照片版权归唱片公司所有。', ''),
  (3, 0, '1', 0, '活动花絮', 'events', 'gallery.php', '', ''),
  (4, 1, '1', 0, '微光巡演北京站', 'weiguang_beijing', 'gallery.php', '摄影：阿岚', '2009-03-08'),
  (5, 1, '1', 0, '微光巡演上海站', 'weiguang_shanghai', 'gallery.php', '摄影：小北', '2009-04-19'),
  (6, 2, '1', 0, '杂志写真', 'magazine', 'gallery.php', '', '2008'),
  (10, 4, '2', 3, '彩排', 'rehearsal', 'r01.jpg|r02.jpg|r03.jpg', '摄影：阿岚', ''),
  (11, 4, '2', 4, '正式演出', 'show', 's01.jpg|s02.jpg|s03.jpg|s04.jpg', '摄影：阿岚', ''),
  (12, 5, '2', 2, '后台', 'backstage', 'b01.jpg|b02.jpg', '摄影：小北', ''),
  (13, 6, '2', 3, '《城市画报》2008年春季号', 'citypictorial_2008', 'cp01.jpg|cp02.jpg|cp03.jpg', '', ''),
  (14, 2, '2', 2, '《候鸟》专辑写真', 'houniao', 'h01.jpg|h02.jpg', '唱片公司提供', ''),
  (15, 3, '2', 1, '歌迷会十周年聚会', 'fanclub10', 'f01.jpg', '歌迷会供稿', '');

-- ===========================================================================
-- Polls and their options
-- ===========================================================================
INSERT INTO `votes` (`id`, `name`, `starttime`, `flag`, `enable`) VALUES
  (1, '你最喜欢Zavu的哪张专辑？', NOW() - INTERVAL 30 DAY, 4, 1),
  (2, '希望巡回演唱会加开哪些城市？（可多选）', NOW() - INTERVAL 200 DAY, 5, 0);

INSERT INTO `votesubitems` (`voteid`, `name`, `subitemvalue`, `votenum`) VALUES
  (1, '候鸟', 1, 326),
  (1, '城南夜曲', 2, 158),
  (1, 'Paper Moon', 3, 97),
  (1, '阿嬷的灶脚', 4, 84),
  (1, '微光·十年精选', 5, 211),
  (2, '成都', 1, 402),
  (2, '武汉', 2, 288),
  (2, '西安', 3, 251),
  (2, '厦门', 4, 190);

-- ===========================================================================
-- Bulletin board: members, topics, announcements, cache, friend links
-- (times are unix seconds)
-- ===========================================================================
INSERT INTO `ibf_members` (`id`, `name`, `mgroup`, `email`, `joined`, `ip_address`, `posts`, `title`, `last_post`, `last_visit`, `last_activity`) VALUES
  (1, 'Quelmar',     4, 'bbs@zavu.example.com',     UNIX_TIMESTAMP() - 86400 * 2200, '127.0.0.1',    1203, '论坛管理员', UNIX_TIMESTAMP() - 3600,    UNIX_TIMESTAMP() - 3600,    UNIX_TIMESTAMP() - 600),
  (2, '蓝色候鸟',    6, 'blue.migrant@example.net', UNIX_TIMESTAMP() - 86400 * 1900, '10.0.3.15',    2841, '版主',       UNIX_TIMESTAMP() - 7200,    UNIX_TIMESTAMP() - 7200,    UNIX_TIMESTAMP() - 5000),
  (3, '微光守护者',  3, 'guardian@example.com',     UNIX_TIMESTAMP() - 86400 * 700,  '10.0.8.77',    512,  '',           UNIX_TIMESTAMP() - 86400,   UNIX_TIMESTAMP() - 86400,   UNIX_TIMESTAMP() - 86000),
  (4, '小雨点',      3, 'xiaoyudian@example.com',   UNIX_TIMESTAMP() - 86400 * 90,   '10.0.9.3',     64,   '',           UNIX_TIMESTAMP() - 86400*2, UNIX_TIMESTAMP() - 86400*2, UNIX_TIMESTAMP() - 86400*2),
  (5, 'Zavu_fan88',  3, 'fan88@example.com',        UNIX_TIMESTAMP() - 86400 * 400,  '10.0.12.40',   305,  '',           UNIX_TIMESTAMP() - 86400*3, UNIX_TIMESTAMP() - 86400*3, UNIX_TIMESTAMP() - 86400*3),
  (6, '城南旧梦',    3, 'chengnan@example.org',     UNIX_TIMESTAMP() - 86400 * 1200, '10.0.5.8',     977,  '',           UNIX_TIMESTAMP() - 86400*9, UNIX_TIMESTAMP() - 86400*9, UNIX_TIMESTAMP() - 86400*9);

INSERT INTO `ibf_topics` (`tid`, `title`, `description`, `state`, `posts`, `starter_id`, `start_date`, `last_poster_id`, `last_post`, `starter_name`, `last_poster_name`, `views`, `forum_id`, `pinned`) VALUES
  (1, '【置顶】论坛版规（请新朋友必读）', '', 'open', 12, 1, UNIX_TIMESTAMP() - 86400 * 800, 2, UNIX_TIMESTAMP() - 86400 * 30, 'Quelmar', '蓝色候鸟', 9876, 1, 1),
  (2, '北京站现场返图集中帖', '大家的照片都发在这里', 'open', 86, 2, UNIX_TIMESTAMP() - 86400 * 1 - 3600, 4, UNIX_TIMESTAMP() - 1800, '蓝色候鸟', '小雨点', 2310, 3, 0),
  (3, '微光巡回演唱会门票团购登记', '', 'open', 140, 1, UNIX_TIMESTAMP() - 86400 * 3, 5, UNIX_TIMESTAMP() - 7200, 'Quelmar', 'Zavu_fan88', 4120, 5, 0),
  (4, '新歌《微光》吉他谱（自扒）', '', 'open', 23, 5, UNIX_TIMESTAMP() - 86400 * 4, 6, UNIX_TIMESTAMP() - 86400, 'Zavu_fan88', '城南旧梦', 880, 2, 0),
  (5, '电台专访录音文字整理', '', 'open', 9, 3, UNIX_TIMESTAMP() - 86400 * 5, 2, UNIX_TIMESTAMP() - 86400 * 2, '微光守护者', '蓝色候鸟', 402, 2, 0),
  (6, '公益义演志愿者报名', '', 'open', 31, 2, UNIX_TIMESTAMP() - 86400 * 6, 4, UNIX_TIMESTAMP() - 86400 * 3, '蓝色候鸟', '小雨点', 611, 4, 0),
  (7, '我的K歌作品：候鸟', '第一次录，请轻拍', 'open', 15, 4, UNIX_TIMESTAMP() - 86400 * 12, 3, UNIX_TIMESTAMP() - 86400 * 10, '小雨点', '微光守护者', 298, 4, 0),
  (8, '《阿嬷的灶脚》台语歌词注音', '', 'closed', 44, 6, UNIX_TIMESTAMP() - 86400 * 300, 6, UNIX_TIMESTAMP() - 86400 * 250, '城南旧梦', '城南旧梦', 1502, 2, 0);

INSERT INTO `ibf_forums` (`id`, `name`, `parent_id`, `position`) VALUES
  (1, '站务公告', -1, 1),
  (2, '歌曲讨论', -1, 2),
  (3, '现场返图', -1, 3),
  (4, '歌迷聚会', -1, 4),
  (5, '票务团购', -1, 5);

INSERT INTO `ibf_announcements` (`announce_id`, `announce_title`, `announce_post`, `announce_forum`, `announce_member_id`, `announce_html_enabled`, `announce_views`, `announce_start`, `announce_end`, `announce_active`) VALUES
  (1, '欢迎来到Zavu歌迷论坛',
   '<b>欢迎！</b>发帖前请先阅读论坛版规，文明交流，友善讨论。', '*', 1, 1, 1532,
   UNIX_TIMESTAMP() - 86400 * 60, 0, 1),
  (2, '微光巡回演唱会门票团购登记',
   '页面跳转中，请等待...\r\n<META HTTP-EQUIV=Refresh CONTENT="0; URL=http://bbs.zavu.example.com/index.php?showtopic=3">', '3,5', 1, 1, 488,
   UNIX_TIMESTAMP() - 86400 * 3, UNIX_TIMESTAMP() + 86400 * 30, 1),
  (3, '歌迷会会费收支公示',
   '本季度歌迷会收支明细见附件，如有疑问请联系版主。', '*', 27, 0, 203,
   UNIX_TIMESTAMP() - 86400 * 10, UNIX_TIMESTAMP() + 86400 * 60, 1),
  (4, '论坛服务器迁移通知',
   '论坛将于本周日凌晨迁移服务器，期间暂停访问约两小时。', '*', 1, 0, 950,
   UNIX_TIMESTAMP() - 86400 * 40, UNIX_TIMESTAMP() - 86400 * 20, 1),
  (5, '新专辑试听活动（草稿）',
   '活动细则整理中，请勿发布。', '*', 2, 1, 0,
   UNIX_TIMESTAMP() + 86400 * 7, UNIX_TIMESTAMP() + 86400 * 21, 0),
  (6, '2008年歌迷聚会报名（已结束）',
   '报名已结束，感谢大家的支持！', '4', 2, 0, 1777,
   UNIX_TIMESTAMP() - 86400 * 400, UNIX_TIMESTAMP() - 86400 * 330, 0);

-- Board cache as left by the last rebuild (before the announcements above).
INSERT INTO `ibf_cache_store` (`cs_key`, `cs_value`, `cs_extra`, `cs_array`) VALUES
  ('announcements', 'a:0:{}', '', 1);

INSERT INTO `ibf_leagues` (`title`, `link`, `logo`, `description`, `type`, `position`, `enable`) VALUES
  ('华语音乐在线', 'http://music.example.com/', 'http://music.example.com/images/logo_88x31.gif', '华语流行音乐资讯与乐评', 1, 0, 1),
  ('白露乐队官网', 'http://bailu.example.org/', 'http://bailu.example.org/link.png', '翻唱过《候鸟》的独立乐队', 1, 0, 1),
  ('吉他谱分享站', 'http://tabs.example.net/', 'http://tabs.example.net/banner.jpg', '网站已停止更新', 1, 0, 0),
  ('林夏歌迷会', 'http://linxia.example.com/', '', '林夏的官方歌迷会', 0, 0, 1),
  ('城市之声电台', 'http://radio.example.com/', '', '每周五晚《音乐人物志》', 0, 0, 1),
  ('独立音乐论坛', 'http://indie.example.org/bbs/', '', '独立音乐人交流社区', 0, 0, 1),
  ('老唱片收藏馆', 'http://records.example.net/', '', '友站已关闭', 0, 0, 0);
